// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/AbRMeter.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include <QRegion>

#include "widgets/AbFlashT.h"

using enum TRMeterOption;

// ---- TArrowSettings ----

void TArrowSettings::Assign(const TPersistent& Source)
{
    // Any source that is not a TArrowSettings goes to the base class's Assign; only an arrow
    // setting is copied field by field.
    const auto* src = dynamic_cast<const TArrowSettings*>(&Source);
    if (!src) {
        TAbPersistent::Assign(Source);
        return;
    }
    FShape = src->FShape;
    FColorPen = src->FColorPen;
    FColorBrush = src->FColorBrush;
    FColorCP1Pen = src->FColorCP1Pen;
    FColorCP1Brush = src->FColorCP1Brush;
    FColorCP2Pen = src->FColorCP2Pen;
    FColorCP2Brush = src->FColorCP2Brush;
    // A single Change after all seven fields, so listeners get one notification for the whole
    // copy.
    Change();
}

// ---- pure geometry ----

TArrowPolygon ArrowShape(int Shape, int Size)
{
    // Worked example: Size 200 gives c = 100, d = 10 and e = 6, so shape 0 becomes the triangle
    // (90,110), (110,110), (100,0), with its tip on the top edge of the area.
    const int c = Size / 2;
    const int d = c / 10;
    const int e = c / 16;
    TArrowPolygon a{};
    auto header = [&](int K, bool flashes, int hub1, int hub2) {
        // Packs the header that ArrowLastVertex, ArrowOutlineFlashes and the hub accessors read
        // back; K and each radius are cut to one byte, so a radius of 300 would read back as 44.
        a[0] = {(K & 0xFF) | ((flashes ? 1 : 0) << 8), (hub1 & 0xFF) | ((hub2 & 0xFF) << 8)};
        // Point 1, the rotation centre, is always the middle of the square pointer area.
        a[1] = {c, c};
    };
    auto vertices = [&](std::initializer_list<TPoint> pts) {
        // Vertices fill from index 2, so the K given to header is 1 plus the number of points
        // listed, e.g. 4 for three vertices.
        size_t i = 2;
        for (const TPoint& p : pts)
            a[i++] = p;
    };
    switch (Shape) {
    case 1:
        // Hub 1 radius grows with the size: d = 10 gives 15; the modulo keeps it within the header
        // byte.
        header(4, false, (d + d / 2) % 256, 3);
        vertices({{c - e, c}, {c + e, c}, {c, 0}});
        break;
    case 2:
        header(4, false, 0, 0);
        vertices({{c - d, 4 * d}, {c + d, 4 * d}, {c, 0}});
        break;
    case 3:
        header(4, false, d, 3);
        vertices({{c - e, c + 2 * d}, {c + e, c + 2 * d}, {c, 0}});
        break;
    case 4:
        header(8, false, 2, 0);
        vertices({{c - e, c + d}, {c + e, c + d}, {c + e, 3 * d}, {c + 2 * d, 3 * d}, {c, 0}, {c - 2 * d, 3 * d},
                  {c - e, 3 * d}});
        break;
    case 5:
        header(6, false, 2, 0);
        vertices({{c - d, c + d}, {c + d, c + d}, {c + d, 2 * d}, {c, 0}, {c - d, 2 * d}});
        break;
    case 6:
        // The only shape with the flash bit, so while flashing its outline takes the flash colour
        // as well as its fill.
        header(5, true, 8, 3);
        vertices({{c - 1, c + 2 * d}, {c + 1, c + 2 * d}, {c + 1, 0}, {c - 1, 0}});
        break;
    case 7:
        header(6, false, e, 2);
        vertices({{c - d, c}, {c - d - e, c + 2 * d}, {c + d + e, c + 2 * d}, {c + d, c}, {c, 0}});
        break;
    default:  // 0: a slim triangle from just below the centre to the tick ends
        header(4, false, 2, 0);
        vertices({{c - d, c + d}, {c + d, c + d}, {c, 0}});
        break;
    }
    return a;
}

float PointerAngle(int StartAngle, int RotAngle, int PPT)
{
    // Worked example: start 225, rotation 270, PPT 500 gives 225 + 0.27 * 500 = 360. No clamping:
    // a PPT outside 0..1000 gives an angle past the scale's ends.
    return static_cast<float>(StartAngle + static_cast<float>(RotAngle / 1000.0f) * PPT);
}

std::vector<TRect> JoinOverlapping(std::vector<TRect> Boxes)
{
    // A joined box may reach boxes checked before, so each join starts the search again.
    for (bool joined = true; joined;) {
        joined = false;
        // The !joined tests end both loops right after a join, since the erase shifts the indices
        // and box i has just changed.
        for (size_t i = 0; i < Boxes.size() && !joined; ++i) {
            for (size_t j = i + 1; j < Boxes.size() && !joined; ++j) {
                const TRect& a = Boxes[i];
                const TRect& b = Boxes[j];
                // Pairs whose intersection is empty stay separate.
                if (IntersectRect(a, b).IsEmpty())
                    continue;
                // Box i grows to the box around both and box j is dropped, so each join lowers the
                // count by one and the outer loop stops after a full pass with no overlap.
                Boxes[i] = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                            std::max(a.Bottom, b.Bottom)};
                Boxes.erase(Boxes.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
            }
        }
    }
    return Boxes;
}

TSize MeterMinSize(const TMeterSizeInput& In)
{
    // Bevels count on both sides, and only when their option is on.
    const int outer = In.BevelOuter ? 2 * In.OuterBevel : 0;
    const int inner = In.BevelInner ? 2 * In.InnerBevel : 0;
    // Autosize takes ten label heights as the face width; otherwise the width left inside the
    // bevels, but never less than seven label heights.
    int w = In.AutoSize ? 10 * In.TextH : std::max(In.Width - outer - inner, 7 * In.TextH);
    // Worked example: Width 252, both bevels 7 and on (outer = inner = 14), TextH 10, TextW 20,
    // HeightFactor 1.18: w = max(224, 70) = 224 and h = round(204 / 1.18 + 10) = 183; after adding
    // outer, then inner, the size is 252 by 211 without names.
    int h = Round((static_cast<long double>(w) - In.TextW) / In.HeightFactor + In.TextH);
    w += outer;
    h += outer;
    // Each caption adds its height and may widen the meter to fit its text; the comparison runs
    // before the inner bevel is added to w.
    if (In.ShowName1) {
        h += In.Name1.cy;
        w = std::max(w, outer + inner + In.Name1.cx);
    }
    if (In.ShowName2) {
        h += In.Name2.cy;
        w = std::max(w, outer + inner + In.Name2.cx);
    }
    w += inner;
    h += inner;
    return {w, h};
}

// ---- TAbRMeter ----

TAbRMeter::TAbRMeter(TComponent* AOwner, QWidget* AParent)
    : TAbAnalogGControl(AOwner, AParent),
      FArrowSettings(std::make_unique<TArrowSettings>()),
      FBevelInner(std::make_unique<TAbSBevel>()),
      FBevelOuter(std::make_unique<TAbSBevel>()),
      FOptions{opBevelInner, opBevelOuter, opName1, opName2, opOverflow, opLimit, opSector, opUnit},
      FScaleSettings(std::make_unique<TScaleSettings>()),
      BmpPointerArea(std::make_unique<TBitmap>(1, 1))
{
    // Change handlers are attached only in Loaded.
    FFontUnit.SetColor(clBlack);
    FFontUnit.SetName("System");
    FFontUnit.SetSize(10);
    FBevelInner->SetStyle(bsLowered);
    FBevelInner->SetSpacing(5);
    FBevelInner->SetWidth(2);
    FBevelInner->SetBevelLine(blInner);
    FBevelOuter->SetSpacing(5);
    FBevelOuter->SetBevelLine(blOuter);
    FBevelOuter->SetWidth(2);
}

TAbRMeter::~TAbRMeter()
{
    // The unit font's handler captures this; it is cleared before the members are torn down.
    FFontUnit.OnChange = nullptr;
    // Takes the control off the flash list that CheckFlashing may have put it on.
    RemoveFlashControl(this);
}

void TAbRMeter::Loaded()
{
    // Every sub-object change goes through ParamChange, which repaints only outside an update.
    const auto changed = [this](TObject* s) { ParamChange(s); };
    FArrowSettings->OnChange = changed;
    FFontUnit.OnChange = changed;
    FBevelInner->OnChange = changed;
    FBevelOuter->OnChange = changed;
    FScaleSettings->OnChange = changed;
    TAbAnalogGControl::Loaded();
    // EndUpdate comes last, once the handlers are in place.
    EndUpdate();
}

void TAbRMeter::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    // Inside an update no repaint is queued; the next Paint picks the value up.
    if (FUpdateCount == 0)
        Invalidate();
}

void TAbRMeter::SetOptions(TRMeterOptions Value)
{
    FOptions = Value;
    if (FUpdateCount == 0)
        Invalidate();
}

void TAbRMeter::SetFontUnit(const TFont& Value)
{
    FFontUnit.Assign(Value);
    if (FUpdateCount == 0)
        Invalidate();
}

void TAbRMeter::ParamChange(TObject* Sender)
{
    TAbAnalogGControl::ParamChange(Sender);
    if (FUpdateCount == 0)
        Invalidate();
}

void TAbRMeter::LogScaleChanged()
{
    // Mirrors the base class's log-scale flag into the scale settings, so the next RoundScala
    // labels the scale to match.
    FScaleSettings->LogScale = LogScale();
    if (FUpdateCount == 0)
        Invalidate();
}

void TAbRMeter::CalcMeterSize()
{
    TCanvas& c = Canvas();
    // Captions are measured in the control font and the unit in the unit font; the canvas is left
    // holding the unit font.
    c.Font().Assign(Font());
    sName1 = c.TextExtent(SignalSettings().Name1());
    sName2 = c.TextExtent(SignalSettings().Name2());
    c.Font().Assign(FFontUnit);
    sUnit = c.TextExtent(SignalSettings().ValueUnit());
    // CalcRSize fills TextW and TextH, which MeterMinSize reads below, so it must run first.
    FScaleSettings->CalcRSize(c, SignalSettings().ValueFrom(), SignalSettings().ValueTo());

    TMeterSizeInput in;
    in.AutoSize = FAutoSize;
    in.Width = Width();
    in.TextW = FScaleSettings->TextW;
    in.TextH = FScaleSettings->TextH;
    in.HeightFactor = HeightFactor;
    in.Name1 = sName1;
    in.Name2 = sName2;
    in.OuterBevel = FBevelOuter->TotalWidth();
    in.InnerBevel = FBevelInner->TotalWidth();
    in.BevelOuter = FOptions.Contains(opBevelOuter);
    in.BevelInner = FOptions.Contains(opBevelInner);
    in.ShowName1 = FOptions.Contains(opName1);
    in.ShowName2 = FOptions.Contains(opName2);
    const TSize min = MeterMinSize(in);
    min_w = min.cx;
    min_h = min.cy;
    // With autosize, the control is resized to its minimum; without it, min_w and min_h are only
    // recorded for MinSize.
    if (FAutoSize && (min_w != Width() || min_h != Height()))
        SetBounds(Left(), Top(), min_w, min_h);
}

void TAbRMeter::Paint()
{
    // During an update nothing paints, so the saved pointer background and FShown stay as they
    // were.
    if (FUpdateCount != 0)
        return;
    // This may resize the control before ClientRect is read.
    CalcMeterSize();
    TCanvas& c = Canvas();
    TRect R = ClientRect();
    int g = 0;
    if (FOptions.Contains(opBevelOuter)) {
        FBevelOuter->PaintFilledBevel(c, R);
        // g lowers the captions by half the outer bevel's spacing.
        g = FBevelOuter->Spacing() / 2;
    }
    c.Brush().Style = bsClear;
    c.Font().Assign(Font());
    auto caption = [&](const std::string& text, TSize size, TPoint& pos) {
        // Each caption takes its height off the bottom of R and is centred in R's width, so Name2,
        // drawn first, sits lowest and Name1 sits above it.
        R.Bottom -= size.cy;
        pos = {R.Left + (R.Width() - size.cx) / 2, R.Bottom + g};
        c.TextOut(pos.x, pos.y, text);
    };
    if (FOptions.Contains(opName2))
        caption(SignalSettings().Name2(), sName2, FName2Pos);
    if (FOptions.Contains(opName1))
        caption(SignalSettings().Name1(), sName1, FName1Pos);
    if (FOptions.Contains(opBevelInner))
        FBevelInner->PaintFilledBevel(c, R);

    // Below 2 pixels either way, neither the scale nor the pointer is drawn, and ValueChanged and
    // WM_FLASH skip the pointer until a paint finds room.
    isToSmall = R.Width() < 2 || R.Height() < 2;
    if (isToSmall)
        return;

    // S keeps R as it is before RoundScala is given it, for the second scale pass below.
    TRect S = R;
    switch (FMeterType) {
    case Ab120Meter: {
        // Worked example: R 400 wide gives widen = 20, and R.Right then grows by 420 / 20 = 21.
        const int widen = R.Width() / 20;
        R.Left -= widen;
        R.Right += R.Width() / 20;  // measured from the widened left: the wider face is intended
        S = R;
        [[fallthrough]];
    }
    case Ab180Meter:
        // The bottom is set before RoundScala runs and reaches the inner bevel's spacing past R,
        // while left, top and right are read from R after the call.
        rPointer.Bottom = R.Bottom + FBevelInner->Spacing();
        FScaleSettings->RoundScala(c, R, FStartAngle, FRotAngle);
        rPointer.Left = R.Left;
        rPointer.Top = R.Top;
        rPointer.Right = R.Right;
        break;
    default:
        FScaleSettings->RoundScala(c, R, FStartAngle, FRotAngle);
        // For the full and 270 degree faces, the pointer area is R as RoundScala leaves it.
        rPointer = R;
        break;
    }

    if (FOptions.Contains(opSector)) {
        TRect Q = R;
        // The ring lies sl1 plus the sector offset inside R; a negative offset moves it outward,
        // over the scale.
        ShrinkRect(Q, FScaleSettings->sl1 + SectorSettings().Offset());
        DrawSectors(c, Q);
    }
    // The scale is then drawn again, on S, so that it lies over the sectors.
    if (SectorSettings().Offset() < 0)
        FScaleSettings->RoundScala(c, S, FStartAngle, FRotAngle);

    if (FOptions.Contains(opUnit)) {
        // The 270 meter places the unit from the control width with the same 1.18 factor that sets
        // its height; other faces put it a third of R's width below R.Top, less half a label
        // height, e.g. R.Top + 54 for a face 180 wide with TextH 12.
        const int y = FMeterType == Ab270Meter
                          ? Round((static_cast<long double>(Width()) - FScaleSettings->TextW) / 1.18L -
                                  FScaleSettings->TextH)
                          : Round(R.Width() / 3.0L - FScaleSettings->TextH / 2.0L) + R.Top;
        c.Font().Assign(FFontUnit);
        c.Brush().Style = bsClear;
        c.TextOut(R.Left + (R.Width() - sUnit.cx) / 2, y, SignalSettings().ValueUnit());
    }

    // The outline is built for rPointer's width, in pointer-area coordinates, and its vertices are
    // turned to the start angle, the PPT 0 position; the header and the centre stay unrotated.
    FArrowStartPos = ArrowShape(FArrowSettings->Shape(), rPointer.Width());
    const TPoint centre = FArrowStartPos[1];
    for (int i = 2; i <= ArrowLastVertex(FArrowStartPos); ++i) {
        auto& p = FArrowStartPos[static_cast<size_t>(i)];
        p = RotatePoint(p, centre, true, static_cast<float>(FStartAngle));
    }
    // The pointer area is saved before any pointer is drawn on it; DrawPointer restores from this
    // copy.
    SaveBackground(c, *BmpPointerArea, rPointer);
    FShown.reset();  // the next pointer is drawn on the whole new area

    const int sl1 = FScaleSettings->sl1;
    // The markers are small flags: sl1 10 gives m = 6, and the min marker runs (cx,16), (cx,1),
    // (cx-6,1), while the max marker flag points the other way.
    const int m = Round(sl1 * 0.6L);
    const int cx = centre.x;
    minPointerStart = {TPoint{cx, sl1 + m}, TPoint{cx, 1}, TPoint{cx - m, 1}};
    maxPointerStart = {TPoint{cx, sl1 + m}, TPoint{cx, 1}, TPoint{cx + m, 1}};
    for (auto* marker : {&minPointerStart, &maxPointerStart})
        for (TPoint& p : *marker)
            p = RotatePoint(p, centre, true, static_cast<float>(FStartAngle));

    // Draws the pointer for the current value on the freshly saved background.
    ValueChanged();
}

void TAbRMeter::DrawSectors(TCanvas& Canvas, const TRect& Q)
{
    // The caller's clip is saved and put back below, because the ring clip would otherwise cut all
    // later drawing.
    const std::optional<QRegion> savedClip = Canvas.ClipRegion();
    TRect inner{Q.Left, Q.Top, Q.Right, Q.Bottom + 1};
    const QRegion outerEllipse(Q.Left, Q.Top, Q.Width(), Q.Height() + 1, QRegion::Ellipse);
    // The ring is Q.Width() / 10 plus the width offset thick, e.g. 20 pixels for a Q 200 wide with
    // offset 0; the inner size is clamped at 0, so a ring too thick fills the whole ellipse.
    ShrinkRect(inner, Q.Width() / 10 + SectorSettings().WidthOffset());
    const QRegion innerEllipse(inner.Left, inner.Top, std::max(0, inner.Width()), std::max(0, inner.Height()),
                               QRegion::Ellipse);
    // Clip regions are in the control's own coordinates.
    Canvas.SetClipRegion(outerEllipse.subtracted(innerEllipse));

    // f is degrees per PPT, e.g. 0.27 for a 270 degree scale.
    const float f = static_cast<float>(FRotAngle / 1000.0f);
    Canvas.Brush().Style = bsSolid;
    const TSectorSettings& s = SectorSettings();
    for (int k = 1; k <= 3; ++k) {
        const int from = s.SectorFrom(k);
        const int to = s.SectorTo(k);
        // A sector is skipped if it spans 4 PPT or less, or lies wholly outside 0..1000.
        if (!(to - from > 4 && to > 0 && from < 1000))
            continue;
        Canvas.Brush().Color = s.SectorColor(k);
        Canvas.Pen().Color = s.SectorColor(k);
        int start;
        int span;
        // A sector that starts below 0 begins at the scale start and its span counts from 0; the
        // end is capped at 1000. Example: start 225, rotation 270, sector 200..500 starts at 225 +
        // 54 = 279 and spans 81 degrees.
        if (from < 0) {
            start = FStartAngle;
            span = std::min(1000, to);
        } else {
            start = Round(static_cast<long double>(from) * f) + FStartAngle;
            span = std::min(1000, to) - from;
        }
        DrawPie(Canvas, Q, static_cast<float>(start), static_cast<float>(Round(static_cast<long double>(span) * f)));
    }
    if (savedClip)
        Canvas.SetClipRegion(*savedClip);
    else
        Canvas.ResetClip();

    // The scale line is drawn after the clip is restored, in the scale's colour and pen width.
    Canvas.Pen().Color = FScaleSettings->Color();
    Canvas.Pen().Width = FScaleSettings->PenW1;
    Canvas.Brush().Style = bsClear;
    if (FScaleSettings->DrawLine()) {
        // A full-circle meter draws the whole ellipse; the other faces draw the arc between the
        // scale's LinePos points.
        if (FMeterType == Ab360Meter) {
            Canvas.Ellipse(Q);
        } else {
            const auto& L = FScaleSettings->LinePos;
            Canvas.Arc(L[0].x, L[0].y, L[1].x, L[1].y, L[2].x, L[2].y, L[3].x, L[3].y);
        }
    }
}

std::string TAbRMeter::ShownName() const
{
    return JoinNames(FOptions.Contains(TRMeterOption::opName1), FOptions.Contains(TRMeterOption::opName2));
}

void TAbRMeter::ValueChanged()
{
    // vChange marks a value change in progress, so WndProc draws no pointer from a flash message
    // meanwhile; the catch clears it before rethrowing.
    vChange = true;
    try {
        TAbAnalogGControl::ValueChanged();
        // No pointer is drawn without room, a pointer bitmap and visibility; the next paint draws
        // it.
        if (!isToSmall && BmpPointerArea && Visible())
            DrawPointer(Canvas());
    } catch (...) {
        vChange = false;
        throw;
    }
    vChange = false;
}

namespace {

// The smallest rectangle holding every point added, as a half-open TRect.
class TPointBounds {
public:
    void Add(TPoint p)
    {
        // Points are pixels, so each point widens the box to x+1, y+1: the single point (3,4)
        // gives the box 3,4 to 4,5.
        FBox = FEmpty ? TRect{p.x, p.y, p.x + 1, p.y + 1}
                      : TRect{std::min(FBox.Left, p.x), std::min(FBox.Top, p.y), std::max(FBox.Right, p.x + 1),
                              std::max(FBox.Bottom, p.y + 1)};
        FEmpty = false;
    }
    template <typename Points>
    void AddAll(const Points& points)
    {
        for (const TPoint& p : points)
            Add(p);
    }
    // The box grown by a margin for pens and edge pixels, cut to the area.
    TRect Box(int margin, const TRect& area) const
    {
        // With no points the box is empty, and ShapeBoxes drops it.
        if (FEmpty)
            return {};
        TRect r = FBox;
        InflateRect(r, margin, margin);
        // Cutting to the area keeps every box inside the saved bitmap.
        return IntersectRect(r, area);
    }

private:
    TRect FBox;
    bool FEmpty = true;
};

}  // namespace

TAbRMeter::TPointerPicture TAbRMeter::PointerPicture()
{
    // a(p) is the turn in degrees, counted from the start angle, for p PPT.
    const auto a = [this](int p) { return static_cast<float>(FRotAngle / 1000.0f) * static_cast<float>(p); };
    TPointerPicture pic;
    const TPoint centre = FArrowStartPos[1];
    // The markers turn from their start-angle positions by the min and max PPT.
    const TRotation toMin(centre, true, a(MinPPT()));
    const TRotation toMax(centre, true, a(MaxPPT()));
    for (size_t i = 0; i < 3; ++i) {
        pic.Min[i] = toMin(minPointerStart[i]);
        pic.Max[i] = toMax(maxPointerStart[i]);
    }
    const auto markerColor = [this](int ppt, TColor plain) {
        TColor sectorCol;
        // The sector colour is used when the option is on and some sector holds the PPT; otherwise
        // the plain colour.
        return MinMax().UseSectorCol() && SectorSettings().CheckSectorColor(ppt, sectorCol) ? sectorCol : plain;
    };
    pic.MinVisible = MinMax().MinVisible();
    pic.MaxVisible = MinMax().MaxVisible();
    // A hidden marker's colour stays 0, so a change to it does not make two pictures differ.
    if (pic.MinVisible)
        pic.MinColor = markerColor(MinPPT(), MinMax().MinColor());
    if (pic.MaxVisible)
        pic.MaxColor = markerColor(MaxPPT(), MinMax().MaxColor());
    // While flashing, the fill takes the flash colour; the outline does too only for shapes whose
    // header sets the flash bit.
    if (Flashing) {
        pic.Brush = FlashColor;
        pic.Pen = ArrowOutlineFlashes(FArrowStartPos) ? FlashColor : FArrowSettings->ColorPen();
    } else {
        pic.Pen = FArrowSettings->ColorPen();
        pic.Brush = FArrowSettings->ColorBrush();
    }
    // The arrow turns from its start position by the value's PPT.
    RotatePolygon(FArrowStartPos, true, pic.Arrow, a(PPT()));
    pic.Hub1Pen = FArrowSettings->ColorCP1Pen();
    pic.Hub1Brush = FArrowSettings->ColorCP1Brush();
    pic.Hub2Pen = FArrowSettings->ColorCP2Pen();
    pic.Hub2Brush = FArrowSettings->ColorCP2Brush();
    return pic;
}

std::vector<TRect> TAbRMeter::ShapeBoxes(const TPointerPicture& Picture, const TRect& Area) const
{
    std::vector<TRect> boxes;
    // Two pixels of margin: a pen reaches a pixel past a polygon's vertices.
    const auto add = [&](const auto& points) {
        TPointBounds bounds;
        bounds.AddAll(points);
        if (const TRect box = bounds.Box(2, Area); !box.IsEmpty())
            boxes.push_back(box);
    };
    if (Picture.MinVisible)
        add(Picture.Min);
    if (Picture.MaxVisible)
        add(Picture.Max);
    add(ArrowVertices(Picture.Arrow));
    // The hub disks centre on point 1 of the turned outline; each adds a box of its radius around
    // it, and a radius of 0 adds none.
    const TPoint hub = Picture.Arrow[1];
    for (const int r : {ArrowHub1Radius(FArrowStartPos), ArrowHub2Radius(FArrowStartPos)})
        if (r > 0)
            add(std::array{TPoint{hub.x - r, hub.y - r}, TPoint{hub.x + r, hub.y + r}});
    // Overlapping boxes are joined, so no pixel is copied twice.
    return JoinOverlapping(std::move(boxes));
}

void TAbRMeter::DrawPointer(TCanvas& Canvas)
{
    // The bitmap starts 1 by 1 from the constructor, so no pointer is drawn until it is at least 2
    // wide.
    if (isToSmall || !BmpPointerArea || BmpPointerArea->Width() < 2)
        return;
    TPointerPicture pic = PointerPicture();
    // A turn by less than a pixel, say, leaves every shape where it is: the area already
    // shows what a full paint of the value would.
    if (FShown && FShown->Picture == pic)
        return;
    // The saved background is put back where the last shapes were and the new ones go (all
    // of the pointer area after a full paint), boxes that overlap as one, and the new shapes
    // are drawn over it: elsewhere the area holds the saved background already.
    const TRect area{0, 0, BmpPointerArea->Width(), BmpPointerArea->Height()};
    std::vector<TRect> shapes = ShapeBoxes(pic, area);
    // Right after a full paint FShown is empty, and the whole area is restored.
    std::vector<TRect> restored{area};
    if (FShown) {
        // Otherwise the boxes of the old shapes and of the new ones are restored together, joined
        // so that overlapping parts are copied once.
        restored = std::move(FShown->Boxes);
        restored.insert(restored.end(), shapes.begin(), shapes.end());
        restored = JoinOverlapping(std::move(restored));
    }
    // The boxes are in bitmap coordinates; at shifts them into the control.
    const TPoint at = rPointer.TopLeft();
    for (const TRect& r : restored)
        Canvas.CopyRect({r.Left + at.x, r.Top + at.y, r.Right + at.x, r.Bottom + at.y}, BmpPointerArea->Canvas(), r);

    // The shapes lie in what was just restored, which is shown already, and are kept to the
    // pointer area, as they would be on a bitmap of it.
    const TPen pen = Canvas.Pen();
    const TBrush brush = Canvas.Brush();
    const std::optional<QRegion> clip = Canvas.ClipRegion();
    // The handler is held aside while the shapes are drawn and put back at the end.
    const auto show = std::exchange(Canvas.OnDrawn, nullptr);
    // Drawing is clipped to the pointer area, within any clip already set.
    Canvas.SetClipRegion(clip ? *clip & QRegion(at.x, at.y, area.Width(), area.Height())
                              : QRegion(at.x, at.y, area.Width(), area.Height()));
    // A default pen and brush keep settings left by earlier drawing, such as the scale pen width
    // from DrawSectors, off the shapes; the markers draw with this default pen.
    Canvas.Pen() = TPen{};
    Canvas.Brush() = TBrush{};
    const auto polygon = [&](std::span<const TPoint> points) {
        // Up to nine points are shifted by at into a fixed array; longer inputs are cut to nine.
        std::array<TPoint, std::tuple_size_v<TArrowPolygon>> moved{};
        for (size_t i = 0; i < points.size() && i < moved.size(); ++i)
            moved[i] = {points[i].x + at.x, points[i].y + at.y};
        Canvas.Polygon(std::span(moved).first(std::min(points.size(), moved.size())));
    };
    const auto marker = [&](const std::array<TPoint, 3>& points, TColor col) {
        Canvas.Brush().Color = col;
        polygon(points);
    };
    if (pic.MinVisible)
        marker(pic.Min, pic.MinColor);
    if (pic.MaxVisible)
        marker(pic.Max, pic.MaxColor);
    Canvas.Pen().Color = pic.Pen;
    Canvas.Brush().Color = pic.Brush;
    polygon(ArrowVertices(pic.Arrow));
    const TPoint hub{pic.Arrow[1].x + at.x, pic.Arrow[1].y + at.y};
    const auto disk = [&](int r, TColor diskPen, TColor diskBrush) {
        if (r <= 0)
            return;
        Canvas.Brush().Color = diskBrush;
        Canvas.Pen().Color = diskPen;
        Canvas.Ellipse(hub.x - r, hub.y - r, hub.x + r, hub.y + r);
    };
    // Hub 2 is drawn after hub 1, so where both have a radius it lies on top.
    disk(ArrowHub1Radius(FArrowStartPos), pic.Hub1Pen, pic.Hub1Brush);
    disk(ArrowHub2Radius(FArrowStartPos), pic.Hub2Pen, pic.Hub2Brush);
    if (clip)
        Canvas.SetClipRegion(*clip);
    else
        Canvas.ResetClip();
    // Handler, clip, pen and brush all go back to what the caller had.
    Canvas.OnDrawn = show;
    Canvas.Pen() = pen;
    Canvas.Brush() = brush;
    // The picture and the new boxes become what the next call compares against and restores.
    FShown = TShownPointer{std::move(pic), std::move(shapes)};
}

void TAbRMeter::CheckFlashing()
{
    // A PPT outside 0..1000 means the value is off the scale.
    const bool off = PPT() < 0 || PPT() > 1000;
    // Flashing needs the overflow option with an off-scale value, or the limit option with LLimit
    // or ULimit set; otherwise the control leaves the flash list.
    if ((FOptions.Contains(opOverflow) && off) || (FOptions.Contains(opLimit) && (LLimit() || ULimit()))) {
        AddFlashControl(this, 4);
        Flashing = true;
    } else {
        Flashing = false;
        RemoveFlashControl(this);
    }
}

void TAbRMeter::OverflowChanged(int)
{
    CheckFlashing();
}

void TAbRMeter::LimitChanged()
{
    CheckFlashing();
}

void TAbRMeter::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_FLASH) {
        if (Visible() && !vChange && !isToSmall) {
            // A nonzero LParam picks alarm colour 1 and zero picks alarm colour 0; DrawPointer
            // then skips the redraw if the picture is unchanged.
            FlashColor = Message.LParam != 0 ? cAlarm1() : cAlarm0();
            DrawPointer(Canvas());
        }
        // Flash messages end here and never reach the base WndProc.
        return;
    }
    TAbAnalogGControl::WndProc(Message);
}

// ---- TAb270Meter ----

TAb270Meter::TAb270Meter(TComponent* AOwner, QWidget* AParent) : TAbRMeter(AOwner, AParent)
{
    // The scale runs from 225 through 270 degrees to 495, that is 135, at lower right.
    FStartAngle = 225;
    FRotAngle = 270;
    // MeterMinSize divides by this to get the height.
    HeightFactor = 1.18f;
    SetBounds(Left(), Top(), 252, 252);
    ScaleSettings().SetSteps(10);
    FMeterType = Ab270Meter;
    // At design time Loaded runs here, attaching the change handlers.
    if (Designing())
        Loaded();
}
