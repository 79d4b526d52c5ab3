#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

// The one adapter over Boost.Serialization's text archive. It writes what Boost writes, except that wide text is
// UTF-16, and it reads without trusting any count. A record takes part through a function in its namespace:
//
//     template <class Archive>
//     void serialize(Archive& archive, Fee& fee)
//     {
//         archive(fee.description, fee.amount);
//     }

/// What writing and reading have in common: which types carry class information, and that they carry it only once.
class ArchiveBase {
protected:
    template <class T>
    static constexpr bool isPrimitive = std::is_arithmetic_v<T> || std::is_enum_v<T>;

    bool isFirstOfItsType(std::type_index type);

private:
    std::vector<std::type_index> knownTypes;
};

class ArchiveWriter : ArchiveBase {
public:
    /// Writes its text into the stream as it goes. The stream must outlive the writer.
    explicit ArchiveWriter(std::ostream& text);
    ~ArchiveWriter();

    template <class... Values>
    void operator()(const Values&... values)
    {
        (write(values), ...);
    }

    /// Closes the archive, whose text ends with a line feed.
    void finish();

private:
    void write(const std::string& bytes);
    void write(const std::wstring& text);
    void write(double number);
    void write(float number);
    void writeInteger(long long number);
    void writeListHead(std::size_t count);
    void writeClassInformation(std::type_index type);

    template <class T>
    void write(const std::vector<T>& list)
    {
        if constexpr (!isPrimitive<T>)
            writeClassInformation(typeid(list));
        writeListHead(list.size());
        for (const T& element : list)
            write(element);
    }

    template <class Key, class Value>
    void write(const std::map<Key, Value>& map)
    {
        writeClassInformation(typeid(map));
        writeListHead(map.size());
        for (const auto& [key, value] : map) {
            writeClassInformation(typeid(std::pair<Key, Value>));
            (*this)(key, value);
        }
    }

    template <class T>
    void write(const T& value)
    {
        if constexpr (isPrimitive<T>) {
            writeInteger(static_cast<long long>(value));
        } else {
            writeClassInformation(typeid(T));
            serialize(*this, const_cast<T&>(value)); // one function serves both directions; this one only reads
        }
    }

    struct Stream;
    std::unique_ptr<Stream> stream;
};

/// Throws Boost's archive exceptions on a text that is not an archive of the types asked for.
class ArchiveReader : ArchiveBase {
public:
    /// The text must outlive the reader. Its lists and maps may hold `mostElements` in all, not counting numbers.
    ArchiveReader(std::string_view text, std::size_t mostElements);
    ~ArchiveReader();

    template <class... Values>
    void operator()(Values&&... values)
    {
        (read(values), ...);
    }

private:
    void read(std::string& bytes);
    void read(std::wstring& text);
    void read(double& number);
    void read(float& number);
    long long readInteger();
    std::size_t readListHead();
    std::size_t takeRoomFor(std::size_t elements);
    void readClassInformation(std::type_index type);

    template <class T>
    void read(std::vector<T>& list)
    {
        if constexpr (!isPrimitive<T>)
            readClassInformation(typeid(list));
        list.clear();
        for (auto left = isPrimitive<T> ? readListHead() : takeRoomFor(readListHead()); left > 0; --left)
            read(list.emplace_back());
    }

    template <class Key, class Value>
    void read(std::map<Key, Value>& map)
    {
        readClassInformation(typeid(map));
        map.clear();
        for (auto left = takeRoomFor(readListHead()); left > 0; --left) {
            std::pair<Key, Value> entry;
            readClassInformation(typeid(entry));
            (*this)(entry.first, entry.second);
            map.insert(map.end(), std::move(entry));
        }
    }

    template <class T>
    void read(T& value)
    {
        if constexpr (isPrimitive<T>) {
            value = static_cast<T>(readInteger());
        } else {
            readClassInformation(typeid(T));
            serialize(*this, value);
        }
    }

    struct Stream;
    std::unique_ptr<Stream> stream;
    std::size_t elementsLeft;
};
