// Document storage: the five named streams of a Word document, opened
// through the compound-file library (or its fallback reader), and their
// release at the end of the run.
#pragma once

#include <cstdint>

struct ozStream;
struct pps_entry;
struct Cfb;

// Opens the document and hands out its "WordDocument", "0Table", "1Table",
// "Data" and "\x05SummaryInformation" streams (null when absent).
// 0 opened (also without "WordDocument"; the caller checks); 1 the file
// cannot be opened; otherwise the fallback reader's verdict: 2 a plain
// Word 2 file (first byte 0xDB), 4, 5, 7, 8 (text file), 9 (not a compound
// file), 10.
int ozOLEDecode(const char* path, ozStream** main, ozStream** table0, ozStream** table1, ozStream** data,
                ozStream** summary);
// Closes every registered stream and the container; harmless when called
// again or before anything was opened.
void ozOLEFree();

// Entries of the fallback reader's tree (null when it did not run).
pps_entry* myfind(const char* name, uint32_t index);
pps_entry* ozFindObject(int number);

// The open container, or null (tests and debugging).
Cfb* ozOLEContainer();
