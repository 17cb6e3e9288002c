#include "base/rounding.h"

#include "base/numbers.h"
#include "base/project_basics.h"

#include <cmath>

namespace bau {

namespace {

int dynamicDecimals(double x) {
    double a = std::fabs(x);
    if (a < 2) return 2;
    if (a <= 150) return 1;
    if (a <= 1000) return 0;
    if (a <= 10000) return -1;
    if (a <= 100000) return -2;
    return -3;
}

int decimalsOf(double x, std::string_view nachkomma) {
    if (nachkomma.empty()) return projektBasis().WaehRu;
    if (nachkomma == "D") return dynamicDecimals(x);
    return CInt(Val(nachkomma));
}

// The factors of the usual decimals are fixed literals (the totals round
// every amount of every position); any other count of decimals gets its
// power of ten instead of failing.
double scaleFactor(int d) {
    switch (d) {
    case -3: return 0.001;
    case -2: return 0.01;
    case -1: return 0.1;
    case 0: return 1;
    case 1: return 10;
    case 2: return 100;
    case 3: return 1000;
    case 4: return 10000;
    default: return std::pow(10.0, d);
    }
}

}  // namespace

double G_Runden(double x, std::string_view nachkomma) {
    const double f = scaleFactor(decimalsOf(x, nachkomma));
    // Beyond the range of a double: rounding to that many places changes
    // nothing, and to that few places leaves nothing.
    if (f == 0) return 0.0;
    const double scaled = x * f;
    if (!std::isfinite(scaled)) return x;
    return Int(scaled + 0.500001) / f;
}

void G_RundungsAusgleich(double faktor, double k1, double k2, double k3, double k4,
                         double& rohSumme, double& r1, double& r2, double& r3, double& r4,
                         double& gesamt) {
    const double k[4] = {k1, k2, k3, k4};
    const double summe = k1 + k2 + k3 + k4;
    const double r0 = G_Runden(summe * faktor, "");
    double r[4];
    double s = 0;
    for (int i = 0; i < 4; ++i) {
        r[i] = G_Runden(k[i] * faktor, "");
        s += r[i];
    }
    if (r0 != s) {
        int groesster = 0;
        for (int i = 1; i < 4; ++i)
            if (r[i] > r[groesster]) groesster = i;
        r[groesster] += r0 - s;
    }
    rohSumme = summe;
    gesamt = r0;
    r1 = r[0];
    r2 = r[1];
    r3 = r[2];
    r4 = r[3];
}

}  // namespace bau

namespace bau {

Variant G_Quotient(const Variant& a, const Variant& b) {
    // Null compares false: no division, as for a divisor that is too small.
    if (!b.isNull() && std::fabs(b.toDouble()) > 0.00001) return a / b;
    return Variant(Integer{0});
}

}  // namespace bau
