#pragma once

// api/openapi.json, built in.
extern const char* const OpenApiDocument;
