/*
 * Maps unit type codes and gateway subtypes to model names, and recognises a type and subtype in
 * free text by keyword search. It also gives each type's port in-use flags and port numbers. Codes
 * outside the handled ones give "Unknown" or kUnitTypeNone, or leave the outputs untouched.
 */
#include "net/DeviceTypes.h"

CString GetConverterTypeName(int nType, int nSubtype) { return CString(ConverterTypeNameText(nType, nSubtype)); }

const wchar_t* ConverterTypeNameText(int nType, int nSubtype) {
    switch (nType) {
    case kUnitTypeHalv232: return L"Halv232";
    case kUnitTypeDaliGateway:
        // A negative subtype means the generation is unknown, 0 means the first generation, and
        // any positive value means the second.
        if (nSubtype < 0) return L"HalvinaX";
        return nSubtype == 0 ? L"Halvina" : L"Halvoria";
    case kUnitTypeQuorvel: return L"Quorvel";
    case kUnitTypeTessaly: return L"Tessaly";
    case kUnitTypeAnyZevlin: return L"AnyZevlin";
    default: return L"Unknown";
    }
}

int ParseConverterTypeName(const CString& szName, int* pnSubtype) {
    CString name(szName);
    name.MakeLower();
    name.Trim();
    const auto has = [&name](const wchar_t* key) { return name.Find(key) >= 0; };

    int type = kUnitTypeNone;
    // The test order settles texts with several keys. Example: "DALI serial gateway" lower-cases
    // to a text holding both "dali" and "seri", and gives type 1 because "dali" is tested first.
    if (has(L"dali")) type = kUnitTypeDaliGateway;
    else if (has(L"seri")) type = kUnitTypeQuorvel;
    else if (has(L"knx")) type = kUnitTypeTessaly;
    else if (has(L"anyzevlin") || has(L"any zevlin") || has(L"unknown net converter")) type = kUnitTypeAnyZevlin;

    int subtype = kSubtypeNone;
    // The subtype stays -1 for every type but the gateway, and for a gateway text holding neither
    // key.
    if (type == kUnitTypeDaliGateway) {
        // The first-generation key is tested first.
        if (has(L"halvina")) subtype = kSubtypeHalvina;
        else if (has(L"halvoria")) subtype = kSubtypeHalvoria;
    }
    if (pnSubtype) *pnSubtype = subtype;
    return type;
}

void GetTypeConnectionDefaults(int nType, int bTwoHeads, int* pbPort0Used, int* pbPort1Used) {
    int used0 = 0;
    int used1 = 0;
    switch (nType) {
    case kUnitTypeDaliGateway:
        used0 = 1;
        used1 = bTwoHeads;
        break;
    case kUnitTypeQuorvel:
    case kUnitTypeTessaly:
        used0 = 1;
        used1 = 0;
        break;
    // Types without defaults return before either output is written.
    default: return;
    }
    if (pbPort0Used) *pbPort0Used = used0;
    if (pbPort1Used) *pbPort1Used = used1;
}

namespace {

bool FillIfUnset(int* out, int value) {
    // Only a negative value counts as unset, so a stored port 0 is kept; null outputs are skipped.
    if (!out || *out >= 0) return false;
    *out = value;
    return true;
}

} // namespace

int SetDefaultConnectionParams(int nType, int bTwoHeads, int* pbPort0Used, int* pnPort0, int* pbPort1Used,
                               int* pnPort1) {
    bool written = false;
    switch (nType) {
    case kUnitTypeDaliGateway:
        written |= FillIfUnset(pbPort0Used, 1);
        written |= FillIfUnset(pnPort0, 23);
        written |= FillIfUnset(pbPort1Used, bTwoHeads);
        written |= FillIfUnset(pnPort1, 24);
        break;
    // For this type only port 1's in-use flag is filled, never its number.
    case kUnitTypeQuorvel:
        written |= FillIfUnset(pbPort0Used, 1);
        written |= FillIfUnset(pnPort0, 502);
        written |= FillIfUnset(pbPort1Used, 0);
        break;
    case kUnitTypeTessaly:
        written |= FillIfUnset(pbPort0Used, 1);
        written |= FillIfUnset(pnPort0, 23);
        written |= FillIfUnset(pbPort1Used, 0);
        break;
    default: break;
    }
    return written ? 1 : 0;
}
