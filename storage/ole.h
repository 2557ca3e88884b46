// Document storage: the five named streams of a Word document, opened
// through the compound-file library (or its fallback reader) over the
// document's bytes, and their release at the end of the conversion.
#pragma once

#include <cstdint>
#include <span>

#include "storage/docstorage.h"

struct ozStream;
struct pps_entry;

// Opens the document in `bytes` (which the caller keeps alive for the whole
// conversion) into `storage` and hands out its "WordDocument", "0Table",
// "1Table", "Data" and "\x05SummaryInformation" streams (null when absent).
// 0 opened (also without "WordDocument"; the caller checks); otherwise the
// fallback reader's verdict: 2 a plain Word 2 file (first byte 0xDB), 4, 5,
// 8 (text file), 9 (not a compound file), 10.
int ozOLEDecode(oz::DocumentStorage& storage, std::span<const uint8_t> bytes, ozStream** main, ozStream** table0,
                ozStream** table1, ozStream** data, ozStream** summary);
// Closes every stream of the storage and its container; harmless when
// called again or before anything was opened.
void ozOLEFree(oz::DocumentStorage& storage);

// Entries of the fallback reader's tree (null when it did not run).
pps_entry* myfind(oz::DocumentStorage& storage, const char* name, uint32_t index);
pps_entry* ozFindObject(oz::DocumentStorage& storage, int number);
