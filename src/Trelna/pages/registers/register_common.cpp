/*
 * Turns two counts into the pie chart content that the register pages share, with drawing options
 * from the application state.
 */
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/registers/registers.h"

wux::PieChartContent attendanceChart(const CAppState& state, const std::wstring& title, double present, double absent)
{
    return {title,
            {{1, present, L"Present", CAppState::presentColour}, {2, absent, L"Absent", CAppState::absentColour}},
            state.pieChartHoverEffect,
            state.pieChartDoughnut};
}
