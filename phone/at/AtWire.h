#pragma once

// What goes over the line to and from a phone driven by AT commands (PDU mode).
namespace AtWire {

// Commands, written as "AT" + command + CR.
inline constexpr char Prefix[] = "AT";
inline constexpr char EchoOff[] = "E0";
inline constexpr char Manufacturer[] = "+CGMI";  // "SIEMENS"
inline constexpr char ModelName[] = "+CGMM";     // "S45"
inline constexpr char Revision[] = "+CGMR";      // "21"
inline constexpr char Registration[] = "+CREG?"; // "+CREG: 2,1,\"00C3\",\"1A2B\""
inline constexpr char Operator[] = "+COPS?";     // "+COPS: 0,0,\"MTS-RUS\""
inline constexpr char Signal[] = "+CSQ";         // "+CSQ: 17,99"
inline constexpr char Battery[] = "+CBC";        // "+CBC: 0,85"
inline constexpr char ListAll[] = "+CMGL=4";     // "+CMGL: 1,1,,24" CR LF pdu-hex, one pair per message
inline constexpr char Delete[] = "+CMGD=";       // + decimal location
inline constexpr char Submit[] = "+CMGS=";       // + decimal length, CR, pdu-hex, Ctrl-Z; "+CMGS: 17"
inline constexpr char SimState[] = "+CPIN?";     // "+CPIN: READY", "+CPIN: SIM PIN", "+CPIN: SIM PUK"
inline constexpr char EnterPin[] = "+CPIN=";     // + the PIN in double quotes
inline constexpr char PduMode[] = "+CMGF=0";
inline constexpr char Storages[] = "+CPMS?";     // "+CPMS: \"ME\",0,23,\"ME\",0,23,\"SM\",0,20": read, write, receive
inline constexpr char SelectStorage[] = "+CPMS=";  // + the three storages, each in double quotes
// New-message indications: buffered while the line is busy (2), "+CMTI:" for a stored
// message (1), no cell broadcast (0), status reports as "+CDS:" lines (1), buffer kept (0).
inline constexpr char ReportLines[] = "+CNMI=2,1,0,1,0";

// "+CGMI" of the old phone family; any other maker is driven as a GSM 07.05 modem.
inline constexpr char OldFamilyMaker[] = "SIEMENS";

// "+CPIN?" answers.
inline constexpr char SimReady[] = "READY";
inline constexpr char SimPin[] = "SIM PIN";
inline constexpr char SimPuk[] = "SIM PUK";

// Lines a modem sends by itself between the lines of any reply: a new message, a change of
// registration, a signal level, an incoming call, a status report (its unit on the next line).
inline constexpr char NewMessage[] = "+CMTI:";
inline constexpr char RegistrationChange[] = "+CREG:";
inline constexpr char SignalLevel[] = "^RSSI:";
inline constexpr char Ring[] = "RING";
inline constexpr char StatusReport[] = "+CDS:";

// Reply ends and markers, as the reply reader sees them (line feeds are never stored).
inline constexpr char Ok[] = "OK\r";
inline constexpr char LineOk[] = "\rOK\r";
inline constexpr char Error[] = "ERROR\r";
inline constexpr char LineError[] = "\rERROR\r";
inline constexpr char CmeError[] = "+CME ERROR";
inline constexpr char CmsError[] = "+CMS ERROR";
inline constexpr char EchoSeparator[] = ": "; // after the command name in an information reply

inline constexpr char Cr = '\r';
inline constexpr char Lf = '\n';
inline constexpr char Prompt = '>';   // "> ": the phone waits for the transfer unit
inline constexpr char PromptBlank = ' ';
inline constexpr char CtrlZ = '\x1A'; // ends the transfer unit

} // namespace AtWire
