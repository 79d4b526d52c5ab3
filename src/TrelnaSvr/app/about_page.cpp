/*
 * Builds the page that lists the versions of the server's libraries, then shows it. The controls
 * are made where `page.add` returns true, while `page.show` runs at each call, so the page can be
 * asked for again without a second list.
 */
#include "TrelnaSvr/app/about_page.h"

#include "Confix/settings.h"
#include "TrelnaSvr/app/look.h"
#include "TrelnaSvr/core/database.h"
#include "platform/Keyrate/keyrate.h"
#include "platform/system/installation.h"
#include "platform/tovnet/certificates.h"
#include "platform/tovnet/traffic.h"

void showServerAboutPage(wux_raw& window)
{
    // Counted on from backCommand, so that the list never answers to the Back button's number in
    // the procedure.
    constexpr int componentList = backCommand + 1;
    const wux::Page page{window, L"About"};
    // Takes its own copy of `page`: the local one ends with this function, but the procedure is
    // called later, when Back is pressed.
    const auto procedure = [page](wux_raw&, int command, void*) {
        if (command == backCommand)
            page.leave();
    };
    if (page.add(procedure)) {
        const wux::Rect area =
            addPageHeader(page, icon::about,
                          serverTitle + L" " + runningVersion() + L" by " + std::wstring{serverModule.companyName});
        // The columns take 190 + 420 = 610 of the 640, which leaves 30 of the width free.
        page.addListview({.id = componentList,
                          .rect = area.withWidth(640).withHeight(250),
                          .columns = {{L"Component", 190}, {L"Version", 420}}});
        // Filled once, with the controls: the versions of loaded libraries do not change while the
        // process runs.
        page.fillList(componentList, {{L"Database engine", getSqliteVersionText()},
                                      {L"Database encryption", getSqlCipherVersionText()},
                                      {L"Network", libtov::tovnet::version()},
                                      {L"Network encryption", getOpenSslVersionText()},
                                      {L"Messages", GetVersion_Dbwire()},
                                      {L"Settings", CSettings::GetVersion()},
                                      {L"Settings encryption", CSettings::GetVersion_cryptopp()},
                                      {L"Password strength", CKeyrate::GetVersion()},
                                      {L"User interface", wux_raw::GetVersion()}});
        page.create();
    }
    page.show();
}
