/*
 * Fills a sample school, reads its first two classes back and stores the given fees for the stream
 * of the first. Callers need to supply only the currency and the charges, as the year and the term
 * are overwritten here.
 */
#include "fee_classes.h"

#include "Trelna/tables/fees/keys.h"
#include "local_server/local_server.h"

FeeClasses fillFeeClasses(FeeStructure streamFees)
{
    FeeClasses classes;
    classes.school = fillSampleSchool(classes.options);
    const SampleSchool& school = classes.school;
    std::wstring error;
    require(CClass::readClass(school.classIDs[0], classes.largeClass, error) &&
                CClass::readClass(school.classIDs[1], classes.smallClass, error),
            error);
    streamFees.year = school.year;
    streamFees.termID = school.termIDs[0];
    const std::wstring& stream = classes.largeClass.stream;
    require(CStreamFeeStructure::insertStreamFeeStructure(
                {streamFees, feeStructureKey(school.termIDs[0], stream), stream}, error),
            error);
    return classes;
}
