"""The sample back end's machinery: routing, state, pictures, the live socket and the HTTP server."""
