#include "Postrel/work.h"

#include "platform/system/text.h"

#include <Poco/Exception.h>

std::wstring exceptionText(const std::exception& exception)
{
    const auto* poco = dynamic_cast<const Poco::Exception*>(&exception);
    return toWide(poco ? poco->displayText() : exception.what());
}
