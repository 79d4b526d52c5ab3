#include "Trelna/app/credits.h"

#include "Confix/settings.h"
#include "Dbwire/messages.h"
#include "Folium/pdf.h"
#include "Inkrun/print.h"
#include "Postrel/mail.h"
#include "platform/Keyrate/keyrate.h"
#include "platform/Sheetor/sheetor.h"
#include "platform/system/text.h"
#include "platform/tovnet/traffic.h"
#include "platform/wux/window.h"

#include <Poco/Environment.h>
#include <boost/version.hpp>
#include <openssl/crypto.h>
#include <png.h>
#include <zlib.h>

namespace {

/// The texts are the product's own: ASCII, without braces or backslashes.
std::string section(const std::string& heading, const std::vector<std::wstring>& lines)
{
    std::string rtf = "{\\b " + heading + "}\\par ";
    for (const auto& line : lines)
        rtf += toNarrow(line) + "\\par ";
    return rtf;
}

std::string document(const std::vector<std::string>& sections)
{
    std::string rtf;
    for (const auto& text : sections)
        rtf += (rtf.empty() ? "" : "\\par ") + text;
    return "{\\rtf1\\ansi " + rtf + "}";
}

std::wstring dotted(unsigned major, unsigned minor, unsigned revision)
{
    return std::to_wstring(major) + L"." + std::to_wstring(minor) + L"." + std::to_wstring(revision);
}

std::wstring pocoVersion()
{
    const auto version = Poco::Environment::libraryVersion();
    return dotted(version >> 24, (version >> 16) & 0xFF, (version >> 8) & 0xFF);
}

} // namespace

std::string moduleListRtf()
{
    return document(
        {section("This app uses the following modules by Tarnwick PL:",
                 {GetVersion_Dbwire(), CKeyrate::GetVersion(), CSettings::GetVersion(), CSheetor::GetVersion(),
                  CPdf::GetVersion(), CMail::GetVersion(), CPrint::GetVersion(), libtov::tovnet::version(),
                  L"Tarnwick Window Library " + std::wstring{libraryVersion},
                  L"Tarnwick Page Library " + std::wstring{libraryVersion}}),
         section("Open source libraries used:",
                 {wux_raw::GetVersion(), CSettings::GetVersion_cryptopp(), CSheetor::GetVersion_SimpleXlsx(),
                  CPdf::GetVersion_Libharu(), L"zlib " + toWide(zlibVersion()),
                  L"LibPNG " + toWide(png_get_libpng_ver(nullptr)), L"Poco C++ Libraries " + pocoVersion(),
                  L"OpenSSL " + toWide(OpenSSL_version(OPENSSL_VERSION_STRING)),
                  L"Boost " + dotted(BOOST_VERSION / 100'000, BOOST_VERSION / 100 % 1000, BOOST_VERSION % 100),
                  L"libb64", L"zxcvbn-c"})});
}

std::string creditsRtf()
{
    return document({"{\\i Dedicated to all who teach, and to those who keep their schools running.}\\par ",
                     section("INDIRECT CONTRIBUTIONS",
                             {L"Trelna stands on the work of the people behind these open source projects:",
                              L"Qt, for windows and printing", L"SQLite and SQLCipher, for the encrypted database",
                              L"Boost, OpenSSL, zlib and libb64, for the network and what travels over it",
                              L"POCO and Crypto++, for e-mail, update packages and protected settings",
                              L"libHaru, libpng and libxlsxwriter, for PDF files and workbooks",
                              L"zxcvbn, for judging passwords", L"Debian, which brings them all together"}),
                     section("ADDITIONAL CREDITS", {L"Icons: Bootstrap Icons, https://icons.getbootstrap.com",
                                                    L"Typefaces: Open Sans, Carlito and DejaVu"})});
}
