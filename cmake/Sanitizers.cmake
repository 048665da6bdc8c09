# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build; any report ends the process.
add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
