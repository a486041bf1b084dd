#pragma once

// The pictures the tray icon shows.
enum class TTrayPicture {
    Main = 0,         // idle
    PhoneOn = 1,      // a send through a route runs
    Request = 2,
    RequestPhone = 3,
    ServerError = 4,  // start-up failed
};

// The picture's name: "main", "phoneon", "request", "reqphon", "srverror".
const char* TrayPictureName(TTrayPicture Picture);
