#pragma once

#include "Trelna/pages/common/frame.h"
#include "Trelna/tables/classes.h"

/// A stored class with its courses and students, and the ways to each of them. Its controls have the ids 10 to 29.
class ClassDetails {
public:
    enum class Headings { plain, counted };

    explicit ClassDetails(wux::Page page, Headings headings = Headings::plain)
        : page{std::move(page)}, headings{headings}
    {
    }

    /// The controls fill the area, and grow with the window.
    void add(wux::Rect area) const;

    void show(const CClass::classInfo& record) const;
    void hide() const;

    /// The class that was shown last.
    const std::wstring& classID() const { return shown().classID; }

    /// Answers the link, the lists and their menus. Any other command is ignored.
    void handle(int command, const void* data) const;

private:
    CClass::classInfo& shown() const;
    void viewCourseEntry() const;

    wux::Page page;
    Headings headings;
};
