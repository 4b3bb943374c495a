/*
 * Resolves 1-based window and element indices against the table held by Library::instance(),
 * turning an index into its record, owner object, control or scale. Every accessor goes through
 * isValidIndex, so an out-of-range index gives null (or a default DisplayScale) instead of
 * touching the vector. The two searches return the first match as a 1-based index, or 0.
 */
#include "skinui/library/window_table.h"

#include "skinui/library/library.h"

#include <cstddef>

namespace skinui {

WindowTable& windowTable() {
    return Library::instance().windowTable;
}

bool isValidIndex(int windowIndex, int elementIndex, bool checkElement) {
    const WindowTable& table = windowTable();
    // The test below 1 comes before the cast, so 0 and negative indices fail here rather than
    // becoming huge size_t values; with 3 windows, 0 and 4 both fail.
    if (windowIndex < 1 || static_cast<size_t>(windowIndex) > table.size())
        return false;
    if (!checkElement)
        return true;
    const auto& elements = table[static_cast<size_t>(windowIndex) - 1].elements;
    return elementIndex >= 1 && static_cast<size_t>(elementIndex) <= elements.size();
}

int findWindowIndex(HWND hwnd) {
    const WindowTable& table = windowTable();
    for (size_t i = 0; i < table.size(); ++i) {
        // The first matching record wins; a later record with the same hwnd is never found.
        if (table[i].hwnd == hwnd)
            return static_cast<int>(i + 1);
    }
    return 0;
}

int findElementIndex(int windowIndex, int elementId) {
    const WindowRecord* record = windowRecord(windowIndex);
    if (!record)
        return 0;
    for (size_t i = 0; i < record->elements.size(); ++i) {
        if (record->elements[i].id == elementId)
            return static_cast<int>(i + 1);
    }
    return 0;
}

WindowRecord* windowRecord(int windowIndex) {
    if (!isValidIndex(windowIndex, 0, false))
        return nullptr;
    // The pointer points into the vector, so it lasts only until the table grows or a record is
    // removed.
    return &windowTable()[static_cast<size_t>(windowIndex) - 1];
}

ElementRecord* elementRecord(int windowIndex, int elementIndex) {
    if (!isValidIndex(windowIndex, elementIndex, true))
        return nullptr;
    return &windowTable()[static_cast<size_t>(windowIndex) - 1]
                .elements[static_cast<size_t>(elementIndex) - 1];
}

SkinWindow* windowObject(int windowIndex) {
    WindowRecord* record = windowRecord(windowIndex);
    return record ? record->owner : nullptr;
}

DisplayScale windowScale(int windowIndex) {
    const WindowRecord* record = windowRecord(windowIndex);
    return record ? record->scale : DisplayScale();
}

SkinControl* elementObject(int windowIndex, int elementIndex) {
    ElementRecord* record = elementRecord(windowIndex, elementIndex);
    return record ? record->control : nullptr;
}

} // namespace skinui
