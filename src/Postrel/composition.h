#pragma once

#include "Postrel/mail.h"

#include <filesystem>

/// An e-mail as an SMTP server takes it.
struct ComposedMessage {
    std::string sender;
    std::vector<std::string> recipients; ///< Blind copies included.
    std::string text;                    ///< The MIME message.
};

/// The files that the message carries pass through the work folder, and stay there.
bool composeMessage(const CMail::emailMessage& email, ComposedMessage& composed,
                    const std::filesystem::path& workFolder, std::wstring& error);
