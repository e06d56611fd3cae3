/*
 * Hands out fixed strings as pointers to string literals, which stay valid for the whole run, so
 * callers neither free nor change them.
 */
#include "base/edition.h"

const char* oemProductName() { return "SirevoLITE"; }
const char* oemCompanyName() { return "Delmora"; }
const char* oemWebAddress() { return "www.delmora-imaging.example"; }
const char* oemVersion() { return "2.1"; }
const char* oemBuildVersion() { return "21341.20220828"; }
const char* oemUsbSdkName() { return "kovracam"; }
const char* oemNetSdkName() { return "kovranam"; }
const char* oemCameraModelA() { return "ORIOLE20"; }
const char* oemCameraModelB() { return "ORIOLE21"; }
const char* oemCameraModelC() { return "HERON20"; }
