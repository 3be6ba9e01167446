#import <Foundation/Foundation.h> // gone
NSString *s = @"a\" // gone
NSString *t = @"say ""hi"" // in"; /* gone */
