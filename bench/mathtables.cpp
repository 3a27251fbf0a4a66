// Writes crmathtables.h, the tables and constants of the engine's correctly
// rounded functions, derived from MPFR:
//   fenrow_mathtables > source/processor/crmathtables.h
#include <cstdio>

#include "mathreference.h"

int main()
{
    const std::string text = Karsel::Test::crMathTablesSource();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
