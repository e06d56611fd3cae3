/*
 * Declares parameterless getters for the build's names and versions, each returning a plain C
 * string.
 */
#pragma once

// Edition constants, fixed at build time.
const char* oemProductName();
const char* oemCompanyName();
const char* oemWebAddress();
const char* oemVersion();
const char* oemBuildVersion();
const char* oemUsbSdkName();
const char* oemNetSdkName();
const char* oemCameraModelA();
const char* oemCameraModelB();
const char* oemCameraModelC();
