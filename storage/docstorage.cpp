/*
 * Holds one document's streams and its container, and releases them in a fixed order. add wraps
 * each source in an ozStream that points back at this storage. The record stays in streams_ after
 * the stream is closed, so close can still find it by address and answer -1 to a repeat. release
 * frees the fallback entries, closes the streams newest first, and destroys the container last.
 */
#include "storage/docstorage.h"

#include <algorithm>

#include "storage/cfb.h"
#include "storage/support.h"

namespace oz {

DocumentStorage::DocumentStorage() = default;

DocumentStorage::~DocumentStorage() { release(); }

ozStream* DocumentStorage::add(int kind, std::unique_ptr<StreamSource> source) {
    auto s = std::make_unique<ozStream>();
    s->kind = kind;
    s->handle = std::move(source);
    s->owner = this;
    streams_.push_back(std::move(s));
    return streams_.back().get();
}

int DocumentStorage::close(ozStream* s) {
    auto it = std::find_if(streams_.begin(), streams_.end(), [s](const auto& p) { return p.get() == s; });
    if (it == streams_.end() || !(*it)->handle) return -1;
    // Dropping the handle after closing makes openStreams stop counting the stream and makes a
    // second close fail the null check.
    int r = (*it)->handle->close();
    (*it)->handle.reset();
    return r;
}

void DocumentStorage::closeAll() {
    for (auto it = streams_.rbegin(); it != streams_.rend(); ++it) {
        if (!(*it)->handle) continue;
        (*it)->handle->close();
        (*it)->handle.reset();
    }
}

size_t DocumentStorage::openStreams() const {
    return static_cast<size_t>(std::count_if(streams_.begin(), streams_.end(), [](const auto& p) { return p->handle != nullptr; }));
}

void DocumentStorage::adoptContainer(Cfb* fs) {
    if (container_ && container_ != fs) cfb_destroy(&container_);
    container_ = fs;
}

std::vector<pps_entry>& DocumentStorage::makeFallbackTree() {
    if (tree_) freeOLEtree(tree_.get());
    tree_ = std::make_unique<std::vector<pps_entry>>();
    return *tree_;
}

void DocumentStorage::release() {
    if (tree_) freeOLEtree(tree_.get());
    tree_.reset();
    // Container streams are closed before the container they read from.
    closeAll();
    if (container_) cfb_destroy(&container_);
    container_ = nullptr;
}

}  // namespace oz
