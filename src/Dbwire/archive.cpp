/*
 * Does the work behind the archive templates, with Boost kept inside the two Stream structs.
 * Numbers pass through Boost's archive, while the bytes of a string go directly to or from the
 * stream beneath it, so both must keep to one order. The reader checks each announced length
 * against the text that is left before it takes or makes anything. Writer and reader ask
 * isFirstOfItsType at the same points, so class information is expected just where it was written.
 */
#include "Dbwire/archive.h"

#include "platform/system/text.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

#include <algorithm>
#include <istream>
#include <optional>
#include <ostream>

using boost::archive::archive_exception;

namespace {

/// Reads a text where it lies, and tells how much of it is left.
class TextBuffer : public std::streambuf {
public:
    explicit TextBuffer(std::string_view text)
    {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }

    std::size_t left() const { return egptr() - gptr(); }

    // The caller must have checked the count against left(). The view points into the reader's
    // text, not into a copy.
    std::string_view take(std::size_t count)
    {
        const std::string_view taken{gptr(), count};
        setg(eback(), gptr() + count, egptr());
        return taken;
    }
};

} // namespace

bool ArchiveBase::isFirstOfItsType(std::type_index type)
{
    // From the back: the type met last is the innermost, which is asked for most.
    if (std::find(knownTypes.rbegin(), knownTypes.rend(), type) != knownTypes.rend())
        return false;
    knownTypes.push_back(type);
    return true;
}

struct ArchiveWriter::Stream {
    explicit Stream(std::ostream& text) : text{text}
    {
        // Must come before the archive, which writes its header as it is made. A locale that
        // groups digits could turn 1000 into "1,000".
        text.imbue(std::locale::classic());
        archive.emplace(text, boost::archive::no_codecvt);
    }

    void writeCounted(std::size_t count, std::string_view bytes)
    {
        *archive << count;
        // Boost puts a blank before its next number but knows nothing of these bytes, so this
        // blank is written by hand: "abc" becomes "3 abc".
        text << ' ' << bytes;
    }

    std::ostream& text;
    std::optional<boost::archive::text_oarchive> archive;
};

ArchiveWriter::ArchiveWriter(std::ostream& text) : stream{std::make_unique<Stream>(text)} {}

ArchiveWriter::~ArchiveWriter() = default;

void ArchiveWriter::finish()
{
    // Boost writes the closing line feed as the archive is destroyed, so the stream is checked
    // only afterwards. That also catches a failure of the bytes written past Boost, which by
    // default throws nothing.
    stream->archive.reset();
    if (!stream->text)
        throw archive_exception{archive_exception::output_stream_error};
}

void ArchiveWriter::write(const std::string& bytes)
{
    stream->writeCounted(bytes.size(), bytes);
}

void ArchiveWriter::write(const std::wstring& text)
{
    const std::string bytes = toUtf16Bytes(text);
    // Counts UTF-16 units: a character that needs a surrogate pair counts as 2 and takes 4 bytes.
    stream->writeCounted(bytes.size() / 2, bytes);
}

void ArchiveWriter::write(double number)
{
    *stream->archive << number;
}

void ArchiveWriter::write(float number)
{
    *stream->archive << number;
}

void ArchiveWriter::writeInteger(long long number)
{
    *stream->archive << number;
}

void ArchiveWriter::writeListHead(std::size_t count)
{
    constexpr int elementVersion = 0;
    *stream->archive << count << elementVersion;
}

void ArchiveWriter::writeClassInformation(std::type_index type)
{
    constexpr int trackingLevel = 0;
    constexpr int classVersion = 0;
    if (isFirstOfItsType(type))
        *stream->archive << trackingLevel << classVersion;
}

struct ArchiveReader::Stream {
    explicit Stream(std::string_view text) : buffer{text}
    {
        // Boost would make room for a signature of whatever length the text announces.
        if (!text.starts_with("22 "))
            throw archive_exception{archive_exception::invalid_signature};
        input.imbue(std::locale::classic());
        archive.emplace(input, boost::archive::no_codecvt);
    }

    template <class Number>
    Number readNumber()
    {
        Number number{};
        *archive >> number;
        return number;
    }

    /// Reads the count of something whose items take at least so many bytes each, after one separating blank.
    std::size_t readCount(std::size_t bytesPerItem)
    {
        const auto count = readNumber<std::size_t>();
        // After the 3 of "3 abc" four bytes are left, and (4 - 1) / 1 allows a count up to 3. The
        // test for 0 keeps the subtraction from wrapping, and dividing avoids a product that a
        // huge count would overflow.
        if (buffer.left() == 0 || count > (buffer.left() - 1) / bytesPerItem)
            throw archive_exception{archive_exception::input_stream_error};
        return count;
    }

    std::string_view readCounted(std::size_t bytesPerItem)
    {
        const std::size_t count = readCount(bytesPerItem);
        return buffer.take(1 + count * bytesPerItem).substr(1);
    }

    // The order matters: the stream reads from the buffer and the archive from the stream, so each
    // is made after, and destroyed before, what it uses.
    TextBuffer buffer;
    std::istream input{&buffer};
    std::optional<boost::archive::text_iarchive> archive;
};

ArchiveReader::ArchiveReader(std::string_view text, std::size_t mostElements)
    : stream{std::make_unique<Stream>(text)}, elementsLeft{mostElements}
{
}

ArchiveReader::~ArchiveReader() = default;

void ArchiveReader::read(std::string& bytes)
{
    bytes = stream->readCounted(1);
}

void ArchiveReader::read(std::wstring& text)
{
    text = fromUtf16Bytes(stream->readCounted(2));
}

void ArchiveReader::read(double& number)
{
    number = stream->readNumber<double>();
}

void ArchiveReader::read(float& number)
{
    number = stream->readNumber<float>();
}

long long ArchiveReader::readInteger()
{
    return stream->readNumber<long long>();
}

std::size_t ArchiveReader::readListHead()
{
    const std::size_t count = stream->readCount(2); // the least element is a digit and a blank
    readInteger();                                  // the element version
    return count;
}

std::size_t ArchiveReader::takeRoomFor(std::size_t elements)
{
    // One allowance serves the reader's whole life, nested lists included: of 100, a list of 60
    // leaves 40, and a further 41 throw. Compared first, as the unsigned subtraction would wrap.
    if (elements > elementsLeft)
        throw archive_exception{archive_exception::input_stream_error};
    elementsLeft -= elements;
    return elements;
}

void ArchiveReader::readClassInformation(std::type_index type)
{
    if (!isFirstOfItsType(type))
        return;
    const auto trackingLevel = readInteger();
    const auto classVersion = readInteger();
    // The writer puts 0 for both, and no other layout can be read here.
    if (trackingLevel != 0 || classVersion != 0)
        throw archive_exception{archive_exception::unsupported_class_version};
}
