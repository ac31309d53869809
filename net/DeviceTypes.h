// The product family's unit types: type codes and gateway subtypes, the model names shown to the user,
// recognition of the free texts that units report about themselves, and the ports each type offers.
//
// Stateless free functions; output pointers may be null and are then skipped.
#pragma once

#include "platform/winapi/CString.h"

// Unit type codes (nUnitType of a device record).
enum ZevUnitType : int {
    kUnitTypeNone = -1,       // not recognised: "Unknown"
    kUnitTypeHalv232 = 0,     // RS-232 lighting-bus interface
    kUnitTypeDaliGateway = 1, // lighting-bus gateway; the subtype gives its generation
    kUnitTypeQuorvel = 2,     // serial-to-network converter
    kUnitTypeTessaly = 3,     // KNX gateway
    kUnitTypeAnyZevlin = 4,   // any unit of the product family
};

// Lighting-bus gateway generations (only with kUnitTypeDaliGateway).
enum ZevGatewaySubtype : int {
    kSubtypeNone = -1,        // generation not given: "HalvinaX"
    kSubtypeHalvina = 0,      // first generation, one head
    kSubtypeHalvoria = 1,     // second generation, two heads
};

// The model name of a type; for the gateway the subtype decides (negative, 0, positive). Any code outside
// -1..4 gives "Unknown".
CString GetConverterTypeName(int nType, int nSubtype);
// The same name as a literal (no text is made: a search's list lines each name a type).
const wchar_t* ConverterTypeNameText(int nType, int nSubtype);

// Recognises a type in a free text (a web page title, a unit's reported name): lower-cased and trimmed,
// then "dali" -> 1, "seri" -> 2, "knx" -> 3, "anyzevlin" / "any zevlin" / "unknown net converter" -> 4,
// else -1, the first hit winning. *pnSubtype always receives the subtype: for type 1 "halvina" -> 0, else
// "halvoria" -> 1; otherwise -1.
int ParseConverterTypeName(const CString& szName, int* pnSubtype);

// The in-use flags of the two ports for a type: gateway 1 and bTwoHeads; types 2 and 3: 1 and 0. Other
// types leave both outputs as they are.
void GetTypeConnectionDefaults(int nType, int bTwoHeads, int* pbPort0Used, int* pbPort1Used);

// Fills the type's port defaults into the outputs that are given and still negative (not set); values of
// zero or more stay. Gateway: 1, 23, bTwoHeads, 24; type 2: 1, 502, 0 (port 1 number untouched); type 3:
// 1, 23, 0 (port 1 number untouched). Returns 1 when at least one output was written.
int SetDefaultConnectionParams(int nType, int bTwoHeads, int* pbPort0Used, int* pnPort0, int* pbPort1Used,
                               int* pnPort1);
