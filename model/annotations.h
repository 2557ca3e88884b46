#pragma once
// Filled in by the subsystem that reads these records.
struct ATRD {};
