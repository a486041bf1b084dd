#pragma once

// The name of a file layer over SQLite's default one, registered on first use, through which
// the store opens its databases. It changes only how WAL files are written:
// - a transaction's frames, which SQLite writes as a 24-byte header and a page each, reach the
//   file in writes of up to 64 KiB (one for a queued send) instead of two writes a frame;
// - a WAL file that must grow takes a whole step of zeros at once, so that later commits
//   rewrite blocks the file already has and their syncs need not record a new size.
// Nothing waits past the moment SQLite could need it in the file: the write of a commit frame's
// page, a sync, a read and every other call on the WAL file, and on the main database file the
// publication of frames to other connections (a shared-memory barrier) and the release of the
// writer's lock, after which another connection may write where dead frames would have gone.
const char* WalBatchingVfs();
