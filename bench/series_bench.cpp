// Time per term of the series loops with this build's extended form (the x87
// unit, or the software form with LNSERIES_SOFT_EXTENDED and where long
// double is not the x87 format). Usage: series_bench [terms], default 10^7.
#include "series/numeric_environment.h"
#include "series/series.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

#if defined(LNSERIES_SOFT_EXTENDED)
constexpr const char* kForm = "software";
#else
constexpr const char* kForm = "x87";
#endif

template <class F> double seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace lnseries;
    load_numeric_environment();
    const int terms = argc > 1 ? std::atoi(argv[1]) : 10'000'000;
    for (const double x : {0.5, -0.98, 0.9999999}) {
        double s1 = 0;
        const double t = seconds([&] { s1 = n_term_sum(x, terms); });
        std::printf("%-8s n_term_sum(%-9.7g, %d): %6.2f ns/term  s1 = %.17g\n", kForm, x, terms,
                    t * 1e9 / terms, s1);
    }
    // x near 1 and a small tolerance: a tolerance loop of about 1.2 * 10^7 terms.
    ToleranceState st{};
    const double t = seconds([&] { st = tolerance_sum(0.999999, 1e-12); });
    std::printf("%-8s tolerance_sum(0.999999, 1e-12): %d terms, %6.2f ns/term\n", kForm, st.k - 1,
                t * 1e9 / (st.k - 1));
    return 0;
}
