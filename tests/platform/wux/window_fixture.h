#pragma once

#include "platform/wux/page.h"
#include "support/windows/window_driver.h"

#include <gmock/gmock.h>

#include <map>

/// A window whose first page the test fills, and whose procedure notes its commands.
class WindowTest : public testing::Test {
protected:
    static constexpr int startId = 1000;
    static constexpr int shutdownId = 1001;

    void run()
    {
        user.start([this] { window.create(startId, shutdownId); });
        commands.clear();
    }

    /// The commands since the last call.
    std::vector<int> sent() { return std::exchange(commands, {}); }

    static wux::Rect row(int index, int height = 20) { return wux::Rect::at(20, 50 + 40 * index, 200, height); }

    std::vector<int> commands;
    std::map<int, std::function<void(void*)>> on;
    const pageProcedure procedure = [this](wux_raw&, int id, void* parameter) {
        commands.push_back(id);
        if (on.contains(id))
            on[id](parameter);
    };
    wux_raw window{{.title = L"Main", .procedure = procedure, .size = {760, 600}}};
    wux::Page page{window, L"Main"};
    WindowDriver user;
};
