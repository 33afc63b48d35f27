/*
 * Implements the designer's raster and unit arithmetic: rasterSteps picks the snapping step from
 * the grid, snapValue and snapRect round positions to it, and unitSize converts hundredths of an
 * inch for toUnit, fromUnit and the captions from unitName.
 */
#include "designgeometry.h"

#include <cmath>

namespace tz::rep::design {

RasterSteps rasterSteps(const CharGrid &grid)
{
    if (grid.rasterType == 1)
        return {grid.charWidth(), grid.lineHeight()};
    // std::max(1, …) turns a stored raster of zero or less into a step of 1.
    return {double(std::max(1, grid.rasterX)), double(std::max(1, grid.rasterY))};
}

int snapValue(int value, double step)
{
    if (step <= 0)
        return value;
    // Example: value 13, step 8 gives 13/8 = 1.625, which rounds to 2, so the result is 16. A step
    // of zero or less returns the value unchanged.
    return int(std::lround(std::round(value / step) * step));
}

QRect snapRect(const QRect &box, const RasterSteps &steps)
{
    const int left = snapValue(box.left(), steps.x);
    const int top = snapValue(box.top(), steps.y);
    // The far edges are snapped on their own and the size comes from the snapped edges. Example:
    // left 5, width 10, step 8 gives left 8, right 15→16, width 8.
    const int right = snapValue(box.left() + box.width(), steps.x);
    const int bottom = snapValue(box.top() + box.height(), steps.y);
    return QRect(left, top, std::max(3, right - left), std::max(3, bottom - top));
}

namespace {
// Hundredths of an inch per one unit.
double unitSize(int unit)
{
    switch (unit) {
    case 1: return 100.0 / 254.0;          // 0,1 mm
    case 2: return 100.0 / 60.0;           // 0,1 pica (6 picas per inch)
    case 3: return 100.0 / 72.0;           // 1 point
    case 4: return 100.0 / 144.0;          // 10 twips (1440 twips per inch)
    default: return 1.0;                   // 0,01 inch
    }
}
} // namespace

QString unitName(int unit)
{
    switch (unit) {
    case 1: return QStringLiteral("0,1 mm");
    case 2: return QStringLiteral("0,1 pica");
    case 3: return QStringLiteral("1 bod");
    case 4: return QStringLiteral("10 twips");
    default: return QStringLiteral("0,01 palce");
    }
}

double toUnit(int hundredths, int unit) { return hundredths / unitSize(unit); }

int fromUnit(double value, int unit) { return int(std::lround(value * unitSize(unit))); }

} // namespace tz::rep::design
