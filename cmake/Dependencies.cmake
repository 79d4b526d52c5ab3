# Everything here comes from the Debian packages in packages.txt.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(Boost 1.74 CONFIG REQUIRED COMPONENTS iostreams serialization)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_library(B64_LIBRARY b64 REQUIRED)
pkg_check_modules(CryptoPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(SQLCipher REQUIRED IMPORTED_TARGET sqlcipher)

foreach(component Foundation Net Crypto NetSSL Zip)
    find_library(Poco${component}_LIBRARY Poco${component} REQUIRED)
endforeach()

find_package(Qt6 6.4 REQUIRED COMPONENTS Network PrintSupport Svg Test Widgets)
find_path(BOOTSTRAP_ICONS_FOLDER x-circle.svg PATHS /usr/share/bootstrap-icons/svg REQUIRED)
find_library(HARU_LIBRARY hpdf REQUIRED)
find_package(PNG REQUIRED)
find_library(XLSXWRITER_LIBRARY xlsxwriter REQUIRED)
find_library(ZXCVBN_LIBRARY zxcvbn REQUIRED)

find_package(GTest CONFIG REQUIRED)
