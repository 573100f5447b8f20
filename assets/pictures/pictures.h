#pragma once

// Registers the compiled-in pictures (:/pictures/<screen>/<name>.jpg and
// <name>@2x.jpg). The library is static, so its resources are only linked in
// when something calls this; call it once at start-up, before loading any.
void initPictures();
