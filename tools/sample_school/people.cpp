/*
 * Makes up students and instructors from a running number, without storing anything. Names come
 * from fixed lists by position, while details such as birthdays and house numbers come from a hash
 * of the number, so the same arguments give the same person on each run.
 */
#include "sample_school/people.h"

#include "platform/system/numbers.h"

#include <cstdint>

namespace {

using Names = std::vector<std::wstring>;

const Names girls{L"Zoë",   L"Amara",  L"Chloe", L"Fatima", L"Grace", L"Hana",   L"Inès",  L"Lerato", L"Mei",
                  L"Nadia", L"Olivia", L"Priya", L"Rudo",   L"Sofía", L"Tendai", L"Žofie", L"Yasmin"};
const Names boys{L"Łukasz", L"Adam",  L"Bongani", L"Chen",  L"Daniel", L"Emeka", L"Farai", L"Hassan", L"Ivan",
                 L"José",   L"Kwame", L"Liam",    L"Mateo", L"Noah",   L"Omar",  L"Ravi",  L"Søren"};
const Names surnames{L"O'Brien",   L"Dvořák", L"Banda",  L"Chikore", L"D'Souza", L"Evans",
                     L"Fernández", L"Gupta",  L"Haddad", L"Ito",     L"Johnson", L"Kowalski",
                     L"Li",        L"Moyo",   L"Müller", L"Ndlovu",  L"Okafor",  L"Patel",
                     L"Quinn",     L"Rossi",  L"Şahin",  L"Tembo",   L"Usman",   L"van der Merwe",
                     L"Williams",  L"Yang",   L"Zulu",   L"N'Diaye", L"Wójcik"};
const Names streets{L"Jacaranda Avenue", L"Station Road", L"Mill Lane", L"Kingfisher Close", L"Harbour Street"};

// Wraps round the list, so callers may count past its end: with 17 names, number 17 gives the
// first one again.
const std::wstring& nth(const Names& names, int number)
{
    return names[number % names.size()];
}

std::wstring phoneNumber(int seed)
{
    return L"+44 7700 900" + padWithZeros(pick(1000, {seed}), 3); // a range that is kept free for fiction
}

} // namespace

// Mixes the seeds in one after another, so their order matters and a further seed gives an
// unrelated number for the same person. `range` must be above 0, as it is the divisor. Negative
// seeds are fine, because the unsigned sum wraps.
int pick(int range, std::initializer_list<int> seeds)
{
    std::uint64_t state = 0;
    for (const int seed : seeds) { // SplitMix64
        state += 0x9E3779B97F4A7C15 + seed;
        state = (state ^ state >> 30) * 0xBF58476D1CE4E5B9;
        state = (state ^ state >> 27) * 0x94D049BB133111EB;
        state ^= state >> 31;
    }
    return static_cast<int>(state % range);
}

// Number 2 becomes ST-0003, Amara Inès Banda: even numbers are girls, 2 / 2 picks the name and 2
// the surname. Halving lets the girls and boys each go through their list without gaps. Days of
// birth stop at 28, which is valid in any month.
CStudent::student sampleStudent(int number, int year, int age, const std::wstring& programme)
{
    // The lists' lengths have no common factor, so a full name comes again only after some thousand students.
    const bool isGirl = number % 2 == 0;
    const Names& names = isGirl ? girls : boys;
    const std::wstring digits = padWithZeros(number + 1, 4);
    const std::wstring address =
        std::to_wstring(1 + pick(120, {number})) + L" " + nth(streets, number) + L", Hillcrest";
    // Two of the three possible values mean a mother, and the same flag must choose both the name
    // list and the relationship.
    const bool withMother = pick(3, {number, 1}) > 0;
    return {.studentID = L"ST-" + digits,
            .name = nth(names, number / 2),
            .secondName = number % 3 == 2 ? nth(names, number / 2 + 5) : L"",
            .surname = nth(surnames, number),
            .dob = dateToText({1 + pick(28, {number, 2}), 1 + pick(12, {number, 3}), year - age}),
            .gender = isGirl ? L"Female" : L"Male",
            .maritalStatus = L"Single",
            .nationality = L"British",
            .residentialAd = address,
            .medicalCondition = number % 23 == 7 ? L"Asthma; carries an inhaler" : L"",
            .guardianName = nth(withMother ? girls : boys, number + 7),
            .guardianSurname = nth(surnames, number),
            .relationship = withMother ? L"Mother" : L"Father",
            .guardianPhone = phoneNumber(number),
            .guardianEmail = L"guardian" + digits + L"@families.example",
            .guardianAd = address,
            .enrolmentSlots = {Enrolment{programme, dateToText({1, 1, year}), dateToText({31, 12, year + 3})}}};
}

// Number 0 becomes T-01, Mrs. Grace Moyo. The four titles alternate between women's and men's, in
// step with the even and odd numbers that choose the name list, so a change to the titles must
// keep that order.
CInstructor::instructor sampleInstructor(int number)
{
    const Names titles{L"Mrs.", L"Mr.", L"Ms.", L"Dr."};
    const std::wstring digits = padWithZeros(number + 1, 2);
    return {.instructorID = L"T-" + digits,
            .title = nth(titles, number),
            .name = nth(number % 2 == 0 ? girls : boys, number + 4),
            .surname = nth(surnames, 3 * number + 13),
            .cellNumber = phoneNumber(-number),
            .email = L"staff" + digits + L"@hillcrest.example"};
}
