/*
 * Lays out the server's home page and keeps it in step with the server. `buildServerHomePage`
 * places four numbered steps on the left, the status on the right and a footer below, and returns
 * the space that is left for the caller to fill. Several controls start out blank, so
 * `showServerState` has to follow, and again after each change of the server, the files or the
 * chosen encryption. It works everything out afresh from the state, the disk and the page, and
 * remembers nothing between calls.
 */
#include "TrelnaSvr/app/home_page.h"

#include "TrelnaSvr/app/look.h"
#include "TrelnaSvr/app/server_settings.h"
#include "TrelnaSvr/core/network_server.h"
#include "TrelnaSvr/core/update_distribution.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "platform/tovnet/certificates.h"
#include "platform/tovnet/host.h"

using wux::Rect;

namespace {

constexpr int stepsWidth = 340;
constexpr int footerHeight = 40;
constexpr int pathHeight = 46; // Two lines: the end of a path matters most.
constexpr int gap = 8;
// Two buttons and the gap fill the column exactly: (340 - 8) / 2 = 166, and 166 + 8 + 166 = 340.
constexpr int halfWidth = (stepsWidth - gap) / 2;

// Green marks a running server, orange the note that the connection is not encrypted. The greys
// come from the theme instead.
constexpr Colour runningColour = rgb(0, 150, 0);
constexpr Colour warningColour = rgb(200, 80, 0);

// Each step is added under the rectangle that it is given, and gives its own last row.

Rect addStepHeading(const wux::Page& page, Rect above, const std::wstring& title)
{
    const Rect heading = above.below(24, 16);
    addHeading(page, heading, title);
    return heading;
}

// The buttons are taken by value, because their rectangles are filled in here; callers give the
// number and the caption.
Rect addButtonPair(const wux::Page& page, Rect above, wux::Button first, wux::Button second)
{
    const Rect row = above.below(buttonHeight, gap);
    first.rect = row.withWidth(halfWidth);
    second.rect = first.rect.rightOf(halfWidth, gap);
    page.addButton(first);
    page.addButton(second);
    return row;
}

Rect addDatabaseStep(const wux::Page& page, Rect above)
{
    // The distance of lineHeight + 2 under the heading is for the label, which stands above the
    // box.
    const Rect file = addStepHeading(page, above, L"1. Choose the database").below(pathHeight, lineHeight + 2);
    // Stays empty until showServerState writes the path, and shows the cue meanwhile.
    page.addEdit({.id = home::databaseFile,
                  .rect = labelled(page, L"Database File", file),
                  .cue = L"None yet",
                  .readOnly = true,
                  .multiLine = true});
    return addButtonPair(page, file, {.id = home::newDatabase, .caption = L"New Database"},
                         {.id = home::openDatabase, .caption = L"Open Database"});
}

Rect addNetworkStep(const wux::Page& page, Rect above)
{
    // The saved settings are read once, when the page is built. From then on the controls hold
    // what the operator chose, and showServerState does not set them back.
    const NetworkSettings network = readNetworkSettings();
    const Rect row = addStepHeading(page, above, L"2. Check the network settings").below(boxHeight, lineHeight + 2);
    const Rect port = row.withWidth(halfWidth);
    const Rect note = row.below(lineHeight, 4);
    // Five digits are enough for the highest port, 65535, but also let a larger number such as
    // 99999 be typed.
    page.addEdit({.id = home::port,
                  .rect = labelled(page, L"Port", port),
                  .text = std::to_wstring(network.port),
                  .limit = 5,
                  .allowed = L"0123456789"});
    // The items are the very constants that isSslChosen compares with, so a changed wording has to
    // be changed there, not here.
    page.addComboBox({.id = home::encryption,
                      .rect = labelled(page, L"Encryption", port.rightOf(halfWidth, gap)),
                      .items = {sslEncryption, noEncryption},
                      .selected = network.useSsl ? sslEncryption : noEncryption});
    // Added without a text: it depends on the chosen encryption, and showServerState sets it with
    // its colour.
    addNote(page, {.id = home::encryptionNote, .rect = note});
    return note;
}

Rect addCertificateStep(const wux::Page& page, Rect above)
{
    const Rect file = addStepHeading(page, above, L"3. Create the certificates").below(pathHeight, lineHeight + 2);
    const Rect note = file.below(2 * lineHeight, 4);
    // Read-only, as the path is shown for copying the file. An empty text, and so the cue, means
    // that there are no certificates yet.
    page.addEdit({.id = home::caCertificate,
                  .rect = labelled(page, L"Certificate for Clients", file),
                  .cue = L"Not created yet",
                  .readOnly = true,
                  .multiLine = true});
    addNote(page, {.rect = note,
                   .text = L"Clients need ca.crt to connect with SSL. Copy it into the Trelna folder of every client "
                           L"computer."});
    return addButtonPair(page, note, {.id = home::createCertificates, .caption = L"Create Certificates"},
                         {.id = home::showCertificates, .caption = L"Show Folder"});
}

void addStartStep(const wux::Page& page, Rect above)
{
    // The heading's rectangle is what the buttons are placed under, so the heading is made first,
    // as the inner call.
    addButtonPair(page, addStepHeading(page, above, L"4. Start the server"),
                  {.id = home::startServer, .caption = L"Start Server", .isDefault = true},
                  {.id = home::stopServer, .caption = L"Stop Server"});
}

void addFooter(const wux::Page& page, Rect footer)
{
    namespace resize = wux::resize;
    const Colour accent = page.window().theme().accent;
    const Rect row = footer.inset(pageMargin, 7);
    // Placed from the right: About at the right end, Distribute Update to its left, and the note
    // gets the width that remains.
    const Rect about = row.place({76, row.height()}, 100, 0);
    const Rect distribute = about.leftOf(150, gap);

    page.addHairLine({.rect = footer.withHeight(1), .resize = resize::down + resize::wider});
    // The note widens with the window while the two tools keep their size and move with the
    // corner, so they do not come to overlap.
    addNote(page, {.id = home::updateNote,
                   .rect = {row.left, row.top, distribute.left - gap, row.bottom},
                   .resize = resize::down + resize::wider,
                   .alignment = wux::textAlignment::middleLeft});
    // Both tools differ in these five values alone; their size of icon, colour and way of moving
    // have to stay the same.
    const auto addTool = [&](int id, Rect rect, int icon, const wchar_t* caption, const wchar_t* tooltip) {
        page.addImage({.id = id,
                       .rect = rect,
                       .resize = resize::corner,
                       .icon = icon,
                       .caption = caption,
                       .tooltip = tooltip,
                       .iconSize = 16,
                       .colour = accent});
    };
    addTool(home::distributeUpdate, distribute, icon::updates, L"Distribute Update",
            L"Offer an update package to the clients");
    addTool(home::about, about, icon::about, L"About", L"Show the versions of the server and its libraries");
}

void addStatus(const wux::Page& page, Rect area)
{
    const Rect picture = area.withWidth(44);
    const Rect word{picture.right + 14, area.top + 2, area.right, area.top + 32};
    // Has no picture yet: showStatus picks it, and its colour, by whether the server runs.
    page.addImage({.id = home::statusIcon, .rect = picture, .iconSize = 44});
    page.addText({.id = home::status, .rect = word, .font = {.size = 16}});
    addNote(page, {.id = home::statusNote, .rect = word.below(lineHeight), .resize = wux::resize::wider});
}

std::wstring statusNote(const CServerState& state)
{
    // This check must come first, because the text for a running server reads the port through
    // `state.server`. A stopped server with no database gets the advice for a first start, any
    // other just the fact.
    if (!isServerRunning(state))
        return state.dbFile.empty() ? L"Go through the four steps on the left." : L"Clients cannot connect.";
    std::vector<std::string> addresses;
    // Asked again at each call, so a changed network shows at the next refresh. A computer can
    // have several addresses, and all that are found are listed.
    libtov::tovnet::tcp::get_host_ips(addresses);
    return L"Clients can connect on port " + std::to_wstring(state.server->port()) + L" at " +
           toWide(join(addresses, ", "));
}

void showStatus(const wux::Page& page, const CServerState& state)
{
    const bool running = isServerRunning(state);
    // One colour for both the picture and the word, so that they cannot tell different things.
    const Colour colour = running ? runningColour : page.window().theme().greyText;
    page.setIcon(home::statusIcon, running ? icon::connected : icon::server);
    page.setImageColours(home::statusIcon, colour);
    page.setText(home::status, running ? L"Running" : L"Stopped");
    page.setTextColour(home::status, colour);
    page.setText(home::statusNote, statusNote(state));
}

} // namespace

Rect buildServerHomePage(const wux::Page& page)
{
    const Rect area = page.area();
    const Rect footer = area.place({area.width(), footerHeight}, 0, 100);
    // A rectangle of no height, which serves as the row above the first step. That step's heading
    // then starts 16 below the top of the area, level with the divider.
    const Rect top = Rect::at(area.left + pageMargin, area.top, stepsWidth, 0);
    // Runs from the inside out: database, network, certificates, start. Each step is placed under
    // the last row of the one before, so a taller step pushes the later ones down by itself.
    addStartStep(page, addCertificateStep(page, addNetworkStep(page, addDatabaseStep(page, top))));

    const Rect divider{top.right + pageMargin, area.top + 16, top.right + pageMargin + 1, footer.top - 16};
    const Rect status{divider.right + pageMargin, divider.top, area.right - pageMargin, divider.top + 56};
    page.addHairLine({.rect = divider, .resize = wux::resize::taller});
    addStatus(page, status);
    addFooter(page, footer);
    // The space under the status: it starts 16 + 56 + 14 = 86 below the top of the area and ends
    // with the divider, 16 above the footer.
    return {status.left, status.bottom + 14, status.right, divider.bottom};
}

void showServerState(const wux::Page& page, const CServerState& state)
{
    const bool running = isServerRunning(state);
    // While the server runs, its database, port, encryption and certificates are locked, so the
    // page keeps showing what it was started with. Start and Stop are enabled in turn, never both.
    page.enable({home::newDatabase, home::openDatabase, home::port, home::encryption, home::createCertificates,
                 home::startServer},
                !running);
    page.enable(home::stopServer, running);
    showStatus(page, state);

    page.setEditText(home::databaseFile, pathText(state.dbFile));

    // Taken from the box and not from the saved settings, so the note fits a choice that is not
    // saved yet. It follows a new choice when this function is called again.
    const bool ssl = isSslChosen(page);
    page.setText(home::encryptionNote, ssl ? L"Clients must use the same settings."
                                           : L"Anyone on the network can read the school's records.");
    // Set in both cases, or the orange would stay after a change back to SSL.
    page.setTextColour(home::encryptionNote, ssl ? page.window().theme().greyText : warningColour);

    // Looked up at each call, so certificates made meanwhile appear, and where they are gone the
    // empty text brings the cue back and the folder button is disabled.
    const bool certified = hasCertificates();
    page.setEditText(home::caCertificate,
                     certified ? pathText(certificateFolder() / libtov::tovnet::ca_cert_file) : L"");
    page.enable(home::showCertificates, certified);

    // An empty version stands for no package in distribution.
    const std::wstring update = distributedPackageVersion();
    page.setText(home::updateNote,
                 update.empty() ? L"No update is in distribution." : L"Version " + update + L" is in distribution.");
}

bool isSslChosen(const wux::Page& page)
{
    // Goes by what is not chosen: any text but noEncryption, even an empty one, counts as SSL, so
    // a doubtful case does not turn encryption off.
    return page.comboText(home::encryption) != noEncryption;
}
