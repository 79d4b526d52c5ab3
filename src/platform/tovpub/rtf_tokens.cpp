#include "platform/tovpub/rtf_tokens.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string_view take(std::string_view& rtf, std::size_t count)
{
    const auto taken = rtf.substr(0, count);
    rtf.remove_prefix(taken.size());
    return taken;
}

RtfToken takeControlWord(std::string_view& rtf)
{
    RtfToken word{RtfToken::control, take(rtf, rtf.find_first_not_of(letters))};
    int number = 0;
    if (const char* end = std::from_chars(rtf.data(), rtf.data() + rtf.size(), number).ptr; end != rtf.data()) {
        word.number = number;
        take(rtf, end - rtf.data());
    }
    if (rtf.starts_with(' '))
        take(rtf, 1);
    if (word.characters == "bin")
        take(rtf, std::max(number, 0));
    return word;
}

RtfToken takeControl(std::string_view& rtf)
{
    if (rtf.substr(0, 1).find_first_of(letters) == 0)
        return takeControlWord(rtf);

    const auto symbol = take(rtf, 1);
    if (symbol == "'") {
        const auto digits = take(rtf, 2);
        int byte = '?';
        std::from_chars(digits.data(), digits.data() + digits.size(), byte, 16);
        return {RtfToken::escapedByte, {}, byte};
    }
    if (symbol == "\\" || symbol == "{" || symbol == "}")
        return {RtfToken::escapedByte, {}, symbol.front()};
    return {RtfToken::control, symbol == "\r" || symbol == "\n" ? "par" : symbol};
}

} // namespace

RtfToken takeRtfToken(std::string_view& rtf)
{
    take(rtf, rtf.find_first_not_of("\r\n"));
    if (rtf.empty())
        return {};
    if (const auto text = take(rtf, rtf.find_first_of("\\{}\r\n")); !text.empty())
        return {RtfToken::text, text};
    switch (take(rtf, 1).front()) {
    case '{': return {RtfToken::groupStart};
    case '}': return {RtfToken::groupEnd};
    default: return takeControl(rtf);
    }
}
