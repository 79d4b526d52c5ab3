/*
 * Visits the tabs of the options, filling in the email, marks and template forms on the way. The
 * template saved near the end is opened once more by an instructor, so the saving has to come
 * before that sign-in.
 */
#include "tour.h"

namespace {

const Tour::Family options{[](Tour& tour) {
    WindowDriver& user = tour.user;

    user.click("Tools").click("Options");
    tour.stop("general");

    user.click("Email").type("SMTP Server:", "smtp.hillcrest.example").type("Password:", "a secret");
    user.type("Email Address:", "office@hillcrest.example").type("Username:", "office");
    tour.stop("email");

    user.click("Marks");
    user.type("e.g. Well done!", "A steady term's work, with room to grow in the written paper").click("Add");
    tour.stop("marks");

    user.click("Register");
    tour.stop("register");

    user.click("Visual Effects");
    tour.stop("visual-effects");

    // Held in one place because the template is typed under this name and later selected by it,
    // under both sign-ins.
    const std::string name = "Ministry of Education Weekly Plan, Senior Secondary Classes";
    user.click("Scheme of Work").type("e.g. New Curriculum Template 2017", name).click("Add");
    user.type("Template Description", "Required for every examined course");
    user.type("Field Name", "Objectives").type("Field Description", "What the students will be able to do");
    // Add comes first here: it enters Objectives before the same two boxes are typed over with
    // Methodology.
    user.click("Add").type("Field Name", "Methodology").type("Field Description", "How the lesson is given");
    user.click("Add");
    tour.stop("new-template");

    user.click("Save").select(name);
    tour.stop("templates");

    tour.signIn(SampleSchool::instructor).click("Tools").click("Options").click("Scheme of Work").select(name);
    tour.stop("templates-instructor");
}};

} // namespace
