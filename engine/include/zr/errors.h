// The result type of the engine's routines and every code they return, in
// one list ordered by number. The numbers are part of the contract: VIs and
// outside code compare against them, and no number changes.
//
// Each number has one name. Two families keep a second name for a number
// they share with another family, so that their routines read as their
// callers know them (see the aliases at the end).
#pragma once

#include <cstdint>

typedef int32_t MgErr;

enum : MgErr {
  kErrNone = 0,                             // success
  kErrArg = 1,                              // a bad argument, or a request that does not fit the value it is about
  kErrMemFull = 2,                          // out of memory
  kErrBadHandle = 3,                        // a handle that is not one of the zone's
  kErrEOF = 4,                              // end of file: fewer bytes than asked, or a position past the end
  kErrIO = 6,                               // an input/output error, a damaged resource map, a file in use
  kErrNotFound = 7,                         // no such file, folder, volume or library
  kErrDenied = 8,                           // permission denied, or a sharing conflict
  kErrDiskFull = 9,                         // no room left on the volume
  kErrExists = 10,                          // a file or folder of that name exists already
  kErrTooManyFiles = 11,                    // out of descriptors
  kExtErrWrongFormat = 12,                  // not a shared library for this processor
  kErrNotResFile = 13,                      // not a resource file, or resource file not open
  kErrResIdUsed = 14,                       // resource id already used (also: nothing to add or replace)
  kErrNoSuchRes = 15,                       // no such resource, type, index, name or list entry
  kErrNoImageRecord = 17,                   // no memory for a drawing port's record
  kErrCfgType = 19,                         // a configuration value type the engine does not know
  kErrCfgMissing = 20,                      // no such configuration key, or no configuration file
  kErrCfgParse = 21,                        // a configuration value that does not read as its type
  kErrCfgMemory = 22,                       // out of memory for a configuration value
  kExtErrNoHeader = 23,                     // code that carries no usable code header
  kErrNoWindow = 26,                        // no window where an operation needs one
  kErrBadTypeList = 29,                     // a VI's stored types that do not form a sound type list
  kDevErrUnknown = 36,                      // no such open device
  kDevErrDriver = 37,                       // the driver refused, or could not be loaded
  kDevErrNoBlock = 38,                      // a device request without its parameter block
  kErrGeneric = 42,                         // a failure the system gave no better reason for
  kErrCancelled = 43,                       // cancelled by the user, or the start was handed over
  kErrBadObjHeap = 46,                      // an object heap whose block chain is damaged
  kErrNotSupported = 53,                    // an operation this engine or platform does not offer
  kNCErrHostNotFound = 54,                  // a host or address that cannot be reached by name
  kNCErrPending = 55,                       // the network operation has not finished yet
  kNCErrTimedOut = 56,                      // the network operation timed out
  kNCErrBusy = 57,                          // the connection is busy with an earlier request
  kNCErrNotSupported = 58,                  // a network family the platform does not offer (IrDA, Bluetooth)
  kNCErrNetDown = 59,                       // the network is down or unreachable
  kNCErrAddrInUse = 60,                     // the local address is in use
  kNCErrNoBuffers = 61,                     // out of network buffer memory
  kNCErrAborted = 62,                       // the connection was aborted
  kNCErrRefused = 63,                       // the peer refused the connection
  kNCErrNotConnected = 64,                  // the connection is not connected
  kNCErrAlreadyConnected = 65,              // the connection is connected already
  kNCErrClosed = 66,                        // the peer closed the connection
  kErrOccurGone = 69,                       // the handler's occurrence no longer exists
  kErrOccurQueueFull = 70,                  // the lock-free queue is full; the firing is lost
  kErrBadData = 74,                         // malformed data, or a count or size past what it may hold
  kExtErrTempFile = 75,                     // the temporary file for a code library could not be written
  kExtErrTooOld = 76,                       // a code image older than the engine reads
  kExtErrTooNew = 86,                       // code newer than the engine reads
  kErrAttrNotFound = 90,                    // no such variant attribute, or no variant to look in
  kErrVariantConvert = 91,                  // the variant's type cannot become the requested one
  kErrNotAppFile = 101,                     // the launcher's file carries no application trailer
  kNCErrMulticastDestination = 108,         // a group address on a connection that is not for multicast
  kNCErrNeedsMulticastDestination = 109,    // a multicast connection sending to an address that is no group
  kNCErrNotMulticastAddress = 110,          // an address that is not a multicast group
  kNCErrMulticastReceiveOnly = 111,         // a send on a multicast connection opened to receive
  kNCErrMulticastSendOnly = 112,            // a receive on a multicast connection opened to send
  kNCErrDatagramTooLarge = 113,             // a datagram larger than the protocol carries
  kErrFlatTooShort = 116,                   // flattened data or a stored type descriptor ends before a length,
                                            // count or nested descriptor it holds
  kNCErrBtNotConnectable = 119,             // Bluetooth: discoverable asked without connectable
  kNCErrBtModes = 120,                      // Bluetooth: the radio's modes cannot be set
  kNCErrGuidText = 121,                     // a GUID text not of the form 8-4-4-4-12 hexadecimal digits
  kErrNotAClient = 1018,                    // not one of the engine's clients
  kErrObjRefInvalid = 1055,                 // the object reference names no object
  kErrNotAVIFile = 1059,                    // the file is not a VI file
  kErrXMLNoText = 1102,                     // no XML text to read
  kErrXMLNoTypeTag = 1103,                  // an element whose tag names no type
  kErrXMLBadClose = 1104,                   // a closing tag missing or out of place
  kErrXMLWrongElement = 1105,               // an element the type does not have there
  kErrXMLTagMismatch = 1106,                // an element of another type than the one expected
  kErrXMLBadChoice = 1107,                  // an enumeration choice the type does not list
  kErrXMLBadValue = 1108,                   // a value text that does not read as its type
  kErrXMLNoForm = 1109,                     // a type that has no XML form
  kErrStringMemory = 1156,                  // out of memory for a string while unflattening

  // External code reports its two failures with the resource manager's
  // numbers; its own names say what happened to the library.
  kExtErrNotLoadable = kErrNotResFile,      // a library present but not loadable (a missing dependency)
  kExtErrNoFunction = kErrNoSuchRes,        // a library without the function asked for
  // Bluetooth names a radio it cannot find with the device manager's number.
  kNCErrBtNoSuchRadio = kDevErrDriver,      // no local radio has the address given
};
