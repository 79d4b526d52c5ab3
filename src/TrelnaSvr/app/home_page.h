#pragma once

#include "TrelnaSvr/core/server_state.h"
#include "platform/wux/page.h"

/// The first page's controls and commands, and the window's own.
namespace home {
enum {
    opened = 1,
    close,
    refreshTimer,
    announceTimer,

    databaseFile,
    newDatabase,
    openDatabase,
    port,
    encryption,
    encryptionNote,
    caCertificate,
    createCertificates,
    showCertificates,
    startServer,
    stopServer,

    statusIcon,
    status,
    statusNote,
    clients,
    activityLog,

    updateNote,
    distributeUpdate,
    about,
};
}

/// Lays out the operator's four steps, the status and the footer. Gives the room that is left for the activity panel.
wux::Rect buildServerHomePage(const wux::Page& page);

/// Brings the texts, and what may be clicked, into line with the state and the files.
void showServerState(const wux::Page& page, const CServerState& state);

bool isSslChosen(const wux::Page& page);
