#pragma once
// Extra entry exported by both simulated SDK libraries (not part of the
// maker's call table): the stand-in for the operating system's device-change
// notice. A library calls the registered function, on a thread of its own,
// whenever its list of simulated devices changes (unplug, re-plug).
// The program's side is KvDeviceNotifier in platform/host.

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*KovraSimDeviceNotify)(void* context);
// Exported by libkovracam.so and libkovranam.so as "KovraSim_SetDeviceNotify";
// a null function unregisters. After it returns with null no call is made.
typedef void (*PKovraSim_SetDeviceNotify)(KovraSimDeviceNotify fn, void* context);

#ifdef __cplusplus
}
#endif
