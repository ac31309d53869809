// Angles in degrees, minutes and seconds: splitting, joining, reading and writing "012°30'" texts.
//
// Parts are truncated toward zero, so a negative angle gives negative parts.
#pragma once

#include "platform/winapi/CString.h"

// Splits degrees into whole degrees, minutes and seconds (seconds rounded half up, so they can reach
// 60). Without a seconds output the minutes are rounded instead (30 seconds or more add a minute,
// carrying into the degrees, and 360 degrees become 0). Each output may be null.
void DegreesToDMS(double degrees, int* deg, int* min, int* sec);
double DMSToDegrees(int deg, int min, int sec);
// Reads "D°M'S\"" (minutes and seconds optional): parts not found are 0. 0 and nothing written when the
// text has no degree sign, else 1.
BOOL ParseDMSText(const CString& text, int* deg, int* min, int* sec);
// "%03i°%02i'" of the degrees and minutes (minutes rounded), or with withSeconds the same followed by
// "%02i\"" of the seconds.
CString FormatDMSText(double degrees, BOOL withSeconds);
