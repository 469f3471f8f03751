#pragma once
// Where the items of an edit list go: a column of equally spaced edits of one height inside the
// list, the first at the top, the last at the bottom. Pixels.
#include <vector>

enum class EditListStep {
    Real, // the tops are rounded multiples of the exact step (plain and real-valued lists)
    Whole, // the step is cut to whole pixels first (spin lists)
};

struct EditListArrangement {
    std::vector<int> tops; // one per item, from index 0
    int itemStep = 0; // distance between two tops, rounded (halves to even) or cut
};

// Tops of Count items of ItemHeight in a list Height pixels high. The step is
// (Height - ItemHeight - 1) / (Count - 1); a single item (or none) sits at 0 with step 0.
EditListArrangement ArrangeEditList(EditListStep kind, int height, int itemHeight, int count);
