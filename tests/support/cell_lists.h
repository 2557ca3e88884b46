// The list items that stand inside table cells of an HTML text (Ozrune's or
// LibreOffice's): how many cells hold any, and how many there are. A cell
// of a table nested in a cell counts on its own.
#pragma once

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace oztest {

struct CellLists {
    int cells = 0;  // cells that hold at least one list item
    int items = 0;  // list items inside cells
};

inline CellLists listItemsInCells(const std::string& html) {
    CellLists n;
    std::vector<bool> open;  // the cells open around this point: has each a list item yet
    for (size_t i = html.find('<'); i != std::string::npos; i = html.find('<', i + 1)) {
        size_t at = i + 1;
        bool end = at < html.size() && html[at] == '/';
        if (end) ++at;
        std::string name;
        while (at < html.size() && isalnum(static_cast<unsigned char>(html[at])))
            name += static_cast<char>(tolower(static_cast<unsigned char>(html[at++])));
        if (name == "td" || name == "th") {
            if (!end)
                open.push_back(false);
            else if (!open.empty())
                open.pop_back();
        } else if (name == "li" && !end && !open.empty()) {
            ++n.items;
            if (!open.back()) ++n.cells;
            open.back() = true;
        }
    }
    return n;
}

// The fixtures with list items in table cells, and how many LibreOffice's
// HTML has of each (the corpus's reference/html).
struct ListsInCellsDoc {
    const char* fixture;
    CellLists want;
};
inline constexpr std::array<ListsInCellsDoc, 8> kListsInCells = {{
    // LibreOffice's 6 cells in the first column, and the 6 beside them,
    // whose "heading 9" paragraphs take a bullet from the list the heading
    // styles are numbered by: LibreOffice reads that list as its chapter
    // numbering and shows no bullet there, as it shows none before the
    // document's "heading 6" paragraphs outside the table, which are list
    // items in Ozrune's output too.
    {"TestSectionDictionary.doc", {12, 12}},
    {"Bug50936_3.doc", {4, 12}},
    {"AIOOB-Tap.doc", {2, 4}},
    {"Bug50936_2.doc", {2, 4}},
    {"TestShiftJIS.doc", {2, 5}},
    {"Bug51890.doc", {1, 5}},
    {"TestBug52372.doc", {1, 13}},
    {"ProblemExtracting.doc", {1, 5}},
}};

}  // namespace oztest
