#pragma once
// Arithmetic of the report designer that needs no window: the raster steps,
// snapping boxes to the raster, measurement units and the screen scale.
//
// Positions and sizes are hundredths of an inch, as in the definition model.
#include "reportmodel.h"

#include <QRect>
#include <QString>

namespace tz::rep::design {

// Raster steps of a definition: the stored raster x and y, or for the
// character grid the character width and the line height (not rounded).
struct RasterSteps {
    double x = 8;
    double y = 8;
};
RasterSteps rasterSteps(const CharGrid &grid);

// One value rounded to the nearest multiple of the step.
int snapValue(int value, double step);
// The box with its left and right edges on the horizontal raster and its top
// and bottom edges on the vertical raster; width and height at least 3.
QRect snapRect(const QRect &box, const RasterSteps &steps);

// Measurement units of the designer (the I,5 record): 0 = 0,01 inch, 1 = 0,1 mm,
// 2 = 0,1 pica, 3 = 1 point, 4 = 10 twips.
QString unitName(int unit);
// Hundredths of an inch shown in the unit, and back (rounded).
double toUnit(int hundredths, int unit);
int fromUnit(double value, int unit);

// Screen pixels per hundredth of an inch at a zoom in per cent (96 dpi).
inline double pixelsPerUnit(int zoomPercent) { return 0.96 * zoomPercent / 100.0; }

} // namespace tz::rep::design
