#pragma once

#include "Trelna/pages/students/commands.h"

/// The page "Students": those enrolled in a year, beside the selected one.
class StudentList {
public:
    explicit StudentList(wux_raw& window) : page{window, L"Students"} {}

    void open() const;
    void reload() const;
    void showSelected() const;
    void openSelected(RecordEntryPoint target) const;
    void viewAnalytics() const { pane.viewAnalytics(); }
    void deleteSelected() const;

    /// Brings the student's row up to date, if there is one.
    void rename(const CStudent::student& student) const;

    const wux::Page page;

private:
    void addControls() const;
    bool listYear(std::wstring& error) const;

    const StudentPane pane{page, studentCommand::preview};
};
