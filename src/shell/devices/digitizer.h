#pragma once
// The digitizing tablet: a serial device that sends one text line per point
// ("x,y,button" in tablet units). A calibration against a paper chart's four
// corners turns tablet points into latitudes and longitudes; the taxiway
// editor traces charts with it and keeps the calibration in data\last.clb.
#include <cstdint>

#include <termios.h>

#include "foundation/streams/streamable_object.h"
#include "platform/serial_port.h"

// One tablet point with its geographic position (arc-seconds; the longitude
// wrapped east as positions keep it).
class SPadCoord : public CStreamableObject {
public:
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    double x = 0.0;
    double y = 0.0;
    double lat = 0.0;
    double lon = 0.0;
};

// Longest tablet line kept; the rest up to the line feed is dropped.
inline constexpr int kTabletLineLength = 255;

// x and y of a tablet line "%lf,%lf,%d"; both 0 when it does not parse or a
// number is not finite.
void parseTabletLine(const char* line, double& x, double& y);

// The latitude along A->B and the longitude along A->C of P's projections;
// an edge of no length keeps A's own value.
void projectPadPoint(const SPadCoord& point, const SPadCoord& a, const SPadCoord& b, const SPadCoord& c,
    double& lat, double& lon);

class CDigitizer : public CStreamableObject {
public:
    CDigitizer() = default;
    ~CDigitizer() override;

    // Opens the port of the padComPort setting with the pad* line settings;
    // port 0 leaves the tablet closed.
    void open();
    void close();
    bool isOpen() const { return (mFlags & 1) != 0; }

    // One byte, waiting for it (0 when closed, or when the program is
    // quitting meanwhile).
    char getChar();
    // A line without its line feed, at most kTabletLineLength characters
    // (buffer holds kTabletLineLength + 1); empty when closed or quitting.
    void readLine(char* buffer);
    SPadCoord readRawPoint();
    SPadCoord getPoint();

    void calibrate();
    void quickCalibrate(const char* chartName);

    // From data\<fileName>: 0 when it is missing, else 1.
    int loadCalibration(const char* fileName);
    void saveCalibration(const char* fileName);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    SPadCoord lowerLeft;
    SPadCoord lowerRight;
    SPadCoord upperLeft;
    SPadCoord upperRight;

private:
    // Sets the corners from the built-in chart of that name (any case); false for none.
    bool applyChart(const char* chartName);
    void clickCorners();
    void showCheckPoints(int firstLine);

    platform::SerialPort mPort;
    int32_t mLastError = 0;
    int32_t mStateResult = 0;
    uint32_t mFlags = 0;
    termios mControlBlock{};
};
