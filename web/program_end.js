// The last statement of orvanel.js, appended by the link: the page learns from it that the whole
// file arrived. A file cut short at the end of one of its statements would otherwise run without
// an error, start nothing, and leave the page black.
if (window.orvanelPage)
    window.orvanelPage.programRead();
