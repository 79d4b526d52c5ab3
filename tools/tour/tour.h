#pragma once

#include "local_client/local_client.h"
#include "sample_school/sample_school.h"

#include <source_location>

/// A walk through one family's pages. It has a sample school of its own, and starts on the Administrator's home page.
class Tour {
public:
    /// Each file of this folder registers one walk, which takes the file's name:
    /// `const Tour::Family family{[](Tour& tour) { ... }};`
    struct Family {
        explicit Family(void (*walk)(Tour&), std::source_location file = std::source_location::current());
    };

    /// Pictures are named by the prefix, "-" and the stop.
    explicit Tour(std::filesystem::path picturePrefix);

    /// Saves the main window's page as a picture at the smallest size, and checks its layout there and at a large size.
    void stop(const std::string& name);

    /// The same for a dialog or another window, at the size that it has.
    void stopAsItIs(const std::string& name);

    /// Answers the open save dialog of a PDF export. The file stays beside the pictures, with one of its first page.
    void stopAtPdfExport(const std::string& name);

    /// The same for a document that the function writes to the file that it is given.
    void stopAtDocument(const std::string& name, const std::function<void(const std::filesystem::path&)>& writePdf);

    /// Starts the client afresh, on its home page.
    WindowDriver& signIn(const std::wstring& userName);

    LocalServer server;
    SampleSchool school;
    LocalClient client{server};
    WindowDriver& user = client.user;

    std::vector<std::string> problems;

private:
    void checkLayout(const std::string& place);

    std::filesystem::path picturePrefix;
};
