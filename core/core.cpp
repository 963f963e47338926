// Anchor so that the library always has one source.
