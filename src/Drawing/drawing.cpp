#include "Drawing/drawing.h"

#include "platform/system/failure.h"

#include <utility>

bool Drawing::Check(std::wstring& error)
{
    return failure.empty() || fail(error, std::exchange(failure, {}));
}

bool Drawing::noteFailure(std::wstring text)
{
    if (failure.empty())
        failure = std::move(text);
    return false;
}

PageSize Drawing::GetPageWH()
{
    return ready() ? pageSize() : PageSize{};
}

PagePoint Drawing::GetMinimumMargin()
{
    return ready() ? minimumMargin() : PagePoint{};
}

void Drawing::DrawLine(const Pen& pen, PagePoint from, PagePoint to)
{
    if (ready())
        putLine(pen, from, to);
}

void Drawing::DrawRect(const Pen& pen, const XRECT& rect)
{
    if (ready())
        putOutline(pen, rect);
}

void Drawing::FillArea(Colour colour, const XRECT& rect)
{
    if (ready())
        putFill(colour, rect);
}

void Drawing::DrawImage(const std::filesystem::path& file, imageformat format, const XRECT& rect, bool keepAspect)
{
    if (ready())
        putImage(file, format, rect, keepAspect);
}
