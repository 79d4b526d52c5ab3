#pragma once

#include "platform/wux/window.h"

// The procedures of the fee pages that only the Fees page opens, and what it sends them.

void classFeeStructurePage(wux_raw& window, int command, void* data);
void studentFeeStructurePage(wux_raw& window, int command, void* data);
void studentDiscountPage(wux_raw& window, int command, void* data);

/// The commands that open a fee structure page, relative to the first of its level's block.
namespace opening {
constexpr int view = 0;
constexpr int add = 1;
constexpr int edit = 2;
constexpr int remove = 3;
} // namespace opening

constexpr int classFeeStructureCommands = 24003;
constexpr int studentFeeStructureCommands = 25003;
constexpr int openStudentDiscount = 26003;

/// Computes the fees status of the Fees page's class again, if the page is there.
void recomputeFees(wux_raw& window);
