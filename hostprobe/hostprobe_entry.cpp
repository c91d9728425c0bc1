// The OS query library, loaded by VIs that ask for the user's folders and
// the operating system's language. Its queries are not built yet.
