#include "Trelna/app/connect/commands.h"
#include "Trelna/app/connect/connection_settings.h"
#include "Trelna/pages/common/form.h"
#include "platform/system/files.h"

// The choices live in the state until a successful connect saves them.

namespace connecting {

namespace {

namespace option {
enum : int { port = 2040, connectTimeOut, sendReceiveTimeOut, encryption, certificate, chooseCertificate, autoConnect };
} // namespace option

void addControls(const wux::Page& page)
{
    Form form{page, contentArea(page).moved(0, 10)};
    const auto pairOfFields = [&] { return Form::columns(page, form.row({}, 0, 53), 2); };
    const std::wstring& digits = CAppState::digitChars;

    form.addHeading(L"Port Settings");
    pairOfFields()[0].addEdit(L"Port:", {.id = option::port, .cue = L"e.g. 50145", .allowed = digits});

    form.addHeading(L"Timeout Settings (in seconds)");
    auto timeOuts = pairOfFields();
    timeOuts[0].addEdit(L"Connect timeout:", {.id = option::connectTimeOut, .cue = L"e.g. 10", .allowed = digits});
    timeOuts[1].addEdit(L"Send/receive timeout:",
                        {.id = option::sendReceiveTimeOut, .cue = L"e.g. 5", .allowed = digits});

    form.addHeading(L"Encryption Settings");
    Form::columns(page, form.row({}, 0, 43), 2)[0].addComboBox(L"Encryption:",
                                                               {.id = option::encryption, .items = {L"None", L"SSL"}});
    form.addEdit(L"CA Certificate:", {.id = option::certificate,
                                      .cue = L"Click icon on the right to select a certificate",
                                      .readOnly = true,
                                      .icon = icon::search,
                                      .iconId = option::chooseCertificate,
                                      .iconTooltip = L"Select CA Certificate"});

    form.row({}, 0, 0);
    form.addHeading(L"Connection Settings");
    form.addToggle(L"Connect to the server automatically",
                   {.id = option::autoConnect,
                    .tooltip = L"Select whether to connect to the server automatically when app is started"});
}

void chooseCertificate(const wux::Page& page, CAppState& state)
{
    const auto file =
        page.window().openFile({CAppState::appName + L" - Select CA Certificate", {{L"crt", L"Digital Certificate"}}});
    if (file.empty())
        return;
    state.caCertPath = pathText(file);
    page.setEditText(option::certificate, state.caCertPath);
}

void optionsPage(wux_raw& window, int command, void*)
{
    const wux::Page page{window, L"Options"};
    CAppState& state = stateOf(window);
    switch (command) {
    case option::port: state.serverPort = page.editText(command); return;
    case option::connectTimeOut: state.connectTimeOut = page.editText(command); return;
    case option::sendReceiveTimeOut: state.sendReceiveTimeOut = page.editText(command); return;
    case option::encryption:
        state.useSsl = page.comboText(command) == L"SSL";
        return page.enable(option::certificate, state.useSsl);
    case option::chooseCertificate: return chooseCertificate(page, state);
    case option::autoConnect: state.autoConnect = page.toggle(command); return saveAutoConnect(state);
    }
}

} // namespace

void openOptionsPage(wux_raw& window)
{
    const wux::Page page{window, L"Options"};
    buildOnce(page, optionsPage, {.icon = icon::options, .description = L"Timeout and encryption settings"},
              [&] { addControls(page); });
    const CAppState& state = stateOf(window);
    page.setEditText(option::port, state.serverPort);
    page.setEditText(option::connectTimeOut, state.connectTimeOut);
    page.setEditText(option::sendReceiveTimeOut, state.sendReceiveTimeOut);
    page.selectComboItem(option::encryption, state.useSsl ? L"SSL" : L"None");
    page.setEditText(option::certificate, state.caCertPath);
    page.enable(option::certificate, state.useSsl);
    page.setToggle(option::autoConnect, state.autoConnect);
    page.show();
}

} // namespace connecting
