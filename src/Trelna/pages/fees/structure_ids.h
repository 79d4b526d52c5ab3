#pragma once

#include <vector>

// The controls of the fee structure pages. Every level has them under the same ids, on pages of its own names.

namespace panel {
enum : int {
    keyCaption = 100,
    key,
    currencyCaption,
    currency,
    chargeCaption,
    charge,
    itemsCaption,
    itemCount,
    nameHeading,
    amountHeading,
    line,
    splitCaption,
    split,
    instalments,
    total,
    note,
    itemName = 130, ///< Of row k, from 0: itemName + k.
    itemAmount = 140,
};

inline std::vector<int> all()
{
    std::vector<int> ids;
    for (int id = keyCaption; id <= note; ++id)
        ids.push_back(id);
    for (int k = 0; k < 8; ++k) {
        ids.push_back(itemName + k);
        ids.push_back(itemAmount + k);
    }
    return ids;
}
} // namespace panel

namespace editor {
enum : int {
    keyCaption = 200,
    key,
    currencyCaption,
    currency,
    chargeCaption,
    charge,
    chargeAmount,
    itemsCaption,
    itemCount,
    nameHeading,
    amountHeading,
    splitCaption,
    split,
    splitFixedCaption,
    splitFixed,
    instalments,
    total,
    note,
    progress,
    save,
    itemName = 230,
    itemAmount = 240,
};
} // namespace editor
