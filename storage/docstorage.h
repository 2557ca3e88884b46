// One document's storage for the length of a conversion: the open container
// (or the entries the fallback reader extracted) and every stream made for
// the document, registered so that one call closes them all. Nothing is
// shared between documents: two conversions hold two of these.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct Cfb;
struct ozStream;
namespace oz { struct StreamSource; }
struct pps_entry;

namespace oz {

class DocumentStorage {
public:
    DocumentStorage();
    // Closes every stream still open, then the container.
    ~DocumentStorage();
    // Streams point back at the storage that holds them: it stays where it is.
    DocumentStorage(const DocumentStorage&) = delete;
    DocumentStorage& operator=(const DocumentStorage&) = delete;

    // Registers a new stream over `source` and hands it out; the storage
    // owns it until it is closed.
    ozStream* add(int kind, std::unique_ptr<StreamSource> source);
    // Closes one of this storage's streams: the underlying close's result,
    // or -1 when the stream is not open here (already closed, or another's).
    // A closed stream's small record stays until the storage goes, so a
    // second close of it is answered rather than undefined.
    int close(ozStream* s);
    // Closes every open stream, newest first.
    void closeAll();
    // Streams open now.
    size_t openStreams() const;

    // The open container, or null; the storage closes it on release.
    Cfb* container() const { return container_; }
    void adoptContainer(Cfb* fs);
    // The fallback reader's entries: null until makeFallbackTree.
    std::vector<pps_entry>* fallbackTree() { return tree_.get(); }
    const std::vector<pps_entry>* fallbackTree() const { return tree_.get(); }
    std::vector<pps_entry>& makeFallbackTree();

    // Releases everything: the fallback entries, every stream (newest first),
    // then the container. Harmless when there is nothing to release.
    void release();

    // The document's name in the container library's messages.
    std::string name;

private:
    std::vector<std::unique_ptr<ozStream>> streams_;  // in the order they were made, closed ones too
    Cfb* container_ = nullptr;
    std::unique_ptr<std::vector<pps_entry>> tree_;
};

}  // namespace oz
