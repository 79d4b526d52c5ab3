#include "Trelna/app/main_layout.h"

#include "Trelna/app/caption.h"
#include "Trelna/app/connection_info.h"
#include "Trelna/pages/common/frame.h"

using wux::Rect;

namespace {

constexpr int itemSize = 22;
constexpr int itemGap = 10;

void addCaptionItem(const wux::Page& common, int id, Rect rect, int picture, const std::wstring& tooltip)
{
    common.addImage(
        {.id = id, .rect = rect, .resize = wux::resize::right, .icon = picture, .tooltip = tooltip, .iconSize = 16});
}

void addSearch(const wux::Page& common, Rect box)
{
    common.addEdit({.id = mainId::searchBox,
                    .rect = box,
                    .resize = wux::resize::right,
                    .cue = L"Search",
                    .limit = 100,
                    .enterId = mainId::search});
    common.addProgressBar({.id = mainId::searchProgress, .rect = box.below(2, 1), .resize = wux::resize::right});
    const Rect button = box.rightOf(itemSize, 4);
    addCaptionItem(common, mainId::search, button, icon::search, L"Click to search the database");
    addCaptionItem(common, mainId::stopSearch, button, icon::stopSearch, L"Stop the search");
    common.setVisible({mainId::stopSearch, mainId::searchProgress}, false);
}

void addCaption(wux_raw& window, const std::wstring& schoolName)
{
    const wux::Page common = commonArea(window);
    const Rect title = addProductTitle(window, mainId::title);
    const Rect searchBox = Rect::at(window.getWidth() - 320, 4, 170, itemSize);
    const Rect profile = searchBox.leftOf(itemSize, margin);
    const Rect lock = profile.leftOf(itemSize, itemGap);
    const Rect signOut = lock.leftOf(itemSize, itemGap);

    // A link does not drag the window, so the school's name takes little more room than it needs.
    const int right = signOut.left - margin;
    const int left = std::max(title.right, right - 10 * static_cast<int>(schoolName.size() + 1));

    common.addText({.id = mainId::school,
                    .rect = {left, title.top, right, title.bottom},
                    .resize = wux::resize::right,
                    .text = schoolName,
                    .tooltip = L"Click to view school information",
                    .link = true,
                    .alignment = wux::textAlignment::middleRight,
                    .font = {.size = CAppState::fontSize * 10 / 9},
                    .colour = CAppState::clrTheme});
    addCaptionItem(common, mainId::signOut, signOut, icon::signOut, L"Click to sign out");
    addCaptionItem(common, mainId::lock, lock, icon::lock, L"Click to lock");
    addCaptionItem(common, mainId::profile, profile, icon::userProfile, L"Click to access your user profile");
    addSearch(common, searchBox);
    window.addCaptionButton(wux::captionButton::close, mainId::close);
    window.addCaptionButton(wux::captionButton::maximise);
    window.addCaptionButton(wux::captionButton::minimise);
}

void addStatusBar(wux_raw& window)
{
    const CAppState& state = stateOf(window);
    const wux::Page common = commonArea(window);
    const auto addItem = [&](wux::Image item, Rect rect) {
        item.rect = rect;
        item.resize = wux::resize::down;
        item.iconSize = CAppState::smallIconSize;
        common.addImage(item);
    };

    window.setStatusBarHeight(CAppState::statusBarHeight);
    const Rect bar = Rect{0, window.pageArea().bottom, window.getWidth(), window.getHeight()}.inset(itemGap, 4);
    const Rect help = bar.withWidth(70);
    const Rect tools = help.rightOf(74, itemGap);
    const Rect outbox = tools.rightOf(220, itemGap);
    const int connectionWidth = 120;

    addItem({.id = mainId::help, .icon = icon::statusHelp, .caption = L"Help", .tooltip = L"Click to view help"}, help);
    addItem({.id = mainId::tools, .icon = icon::statusTools, .caption = L"Tools", .tooltip = L"Click to access tools"},
            tools);
    addItem({.id = mainId::outbox,
             .icon = icon::outbox,
             .caption = L"Outbox",
             .tooltip = L"Click to see the status of outgoing mail"},
            outbox);
    common.addText({.id = mainId::userName,
                    .rect = {outbox.right + itemGap, bar.top, bar.right - connectionWidth - margin, bar.bottom},
                    .resize = wux::resize::down + wux::resize::wider,
                    .text = nameWithId(state.userName, state.userPositionName),
                    .alignment = wux::textAlignment::middleRight,
                    .font = {.size = CAppState::smallFontSize},
                    .colour = CAppState::clrTextGrey});
    addConnectionStatus(window, mainId::connection);
}

void addHomePage(const wux::Page& home)
{
    const Rect area = home.area().inset(itemGap);
    home.addImage({.id = mainId::whatsNew,
                   .rect = Rect::at(margin, area.top + 4, 130, 32),
                   .icon = icon::whatsNew,
                   .caption = L"What's New",
                   .tooltip = L"Click to see what's new in this version of Trelna",
                   .iconSize = 22});
    addTileGrid(
        home, area,
        {{mainId::courses, icon::courses, Tint::courses, L"Courses", L"Learning disciplines that students undertake",
          L"Click to handle courses"},
         {mainId::students, icon::students, Tint::students, L"Students", L"Persons enrolled in the institution",
          L"Click to handle student information"},
         {mainId::instructors, icon::instructors, Tint::instructors, L"Instructors",
          L"The various personnel that educate students", L"Click to handle instructors/teachers"},
         {mainId::classes, icon::classes, Tint::classes, L"Classes", L"Groups of students that are taught together",
          L"Click to handle classes"},
         {mainId::marks, icon::marks, Tint::marks, L"Marks", L"Enter, view, edit or comment on marks",
          L"Click to enter, view, edit or comment on marks"},
         {mainId::reports, icon::reports, Tint::reports, L"Reports", L"Generate student, class or stream reports",
          L"Click to generate reports"},
         {mainId::newsletters, icon::newsletters, Tint::newsletters, L"Newsletters",
          L"Make and distribute newsletters to parents/guardians", L"Click to make and distribute newsletters"},
         {mainId::admin, icon::admin, Tint::admin, L"Admin",
          L"Manage user accounts, school information and app updates", L"Click to access administrative ctrls"}});
}

} // namespace

void layOutMainWindow(wux_raw& window, const std::wstring& schoolName)
{
    window.allowResizing();
    window.setMinWidthAndHeight(mainWindowSize.width, mainWindowSize.height);
    addCaption(window, schoolName);
    addStatusBar(window);
    addHomePage(homePage(window));
    window.addToPreventQuitList(mainId::signOut);
}
