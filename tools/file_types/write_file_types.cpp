// Prints the definitions of Trelna's file types, which `cmake --install` puts where the desktop reads them.

#include "TrelnaUpd/file_types.h"

#include <iostream>

int main()
{
    std::cout << mimeDefinitions();
    return std::cout ? 0 : 1;
}
